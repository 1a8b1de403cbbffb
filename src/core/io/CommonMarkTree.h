#pragma once

#include <QByteArrayView>

#include <cmark-gfm.h>

// A Markdown text as cmark-gfm parses it: CommonMark with GitHub's tables, task lists and footnotes.
// Entities are decoded and backslash escapes resolved in the text nodes. Safe on any thread: the two
// extensions keep no state between parses, and they are registered once. A tree is read and dropped on
// the thread that made it (its memory is that thread's).
class CommonMarkTree {
public:
    enum class Tables { Read, Ignored };

    // Tables can be left unread: cmark-gfm takes time in the square of a row's cells.
    explicit CommonMarkTree(QByteArrayView utf8, Tables tables = Tables::Read);
    ~CommonMarkTree();
    CommonMarkTree(const CommonMarkTree&) = delete;
    CommonMarkTree& operator=(const CommonMarkTree&) = delete;

    cmark_node* root() const { return m_root; }

    // Whether `node` is a table of the tables extension.
    static bool isTable(cmark_node* node);

private:
    cmark_node* m_root = nullptr;
};

// Walks a subtree in document order without recursion: nesting as deep as the text makes it (a
// thousand "> " in a row) costs no stack.
class CommonMarkWalk {
public:
    explicit CommonMarkWalk(cmark_node* root);
    ~CommonMarkWalk();
    CommonMarkWalk(const CommonMarkWalk&) = delete;
    CommonMarkWalk& operator=(const CommonMarkWalk&) = delete;

    // The next node entered or left; false at the end.
    bool next();
    cmark_node* node() const { return m_node; }
    bool entering() const { return m_entering; }
    // Goes on after `node()` without entering its children.
    void skipChildren();

private:
    cmark_iter* m_iter;
    cmark_node* m_node = nullptr;
    bool m_entering = false;
};
