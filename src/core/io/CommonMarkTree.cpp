#include "core/io/CommonMarkTree.h"

#include "core/io/CommonMarkMemory.h"

#include <cmark-gfm-core-extensions.h>

#include <cstring>

namespace {

// Only extensions without inline characters of their own: cmark-gfm keeps those in a table shared by
// every parser of the process, which a parse on another thread would change under this one.
struct Extensions {
    cmark_syntax_extension* table;
    cmark_syntax_extension* tasklist;
};

const Extensions& extensions()
{
    static const Extensions found = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return Extensions{cmark_find_syntax_extension("table"), cmark_find_syntax_extension("tasklist")};
    }();
    return found;
}

bool hasType(cmark_node* node, const char* type)
{
    const char* name = cmark_node_get_type_string(node);
    return name && std::strcmp(name, type) == 0;
}

}

CommonMarkTree::CommonMarkTree(QByteArrayView utf8, Tables tables)
{
    // Tables and footnotes cost every parse time, so they are read only in a text that can hold them: a
    // table's delimiter row has a "|" or a colon beside a hyphen ("abc" over "---" is a heading), a
    // footnote begins "[^".
    const bool mayHoldTables = utf8.contains('|') || utf8.contains(":-") || utf8.contains("-:");
    const bool mayHoldFootnotes = utf8.contains("[^");
    CommonMarkMemory::hold();
    // The allocator ends the process when memory runs out, so nothing here returns null.
    cmark_parser* parser = cmark_parser_new_with_mem(mayHoldFootnotes ? CMARK_OPT_FOOTNOTES : CMARK_OPT_DEFAULT,
                                                     CommonMarkMemory::allocator());
    if (tables == Tables::Read && mayHoldTables && extensions().table)
        cmark_parser_attach_syntax_extension(parser, extensions().table);
    if (extensions().tasklist)
        cmark_parser_attach_syntax_extension(parser, extensions().tasklist);
    cmark_parser_feed(parser, utf8.data(), size_t(utf8.size()));
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
}

CommonMarkTree::~CommonMarkTree()
{
    // The nodes' memory goes back with the thread's other trees.
    CommonMarkMemory::release();
}

bool CommonMarkTree::isTable(cmark_node* node)
{
    return hasType(node, "table");
}

CommonMarkWalk::CommonMarkWalk(cmark_node* root)
    : m_iter(cmark_iter_new(root))
{
}

CommonMarkWalk::~CommonMarkWalk()
{
    cmark_iter_free(m_iter);
}

bool CommonMarkWalk::next()
{
    const cmark_event_type event = cmark_iter_next(m_iter);
    if (event == CMARK_EVENT_DONE || event == CMARK_EVENT_NONE)
        return false;
    m_node = cmark_iter_get_node(m_iter);
    m_entering = event == CMARK_EVENT_ENTER;
    return true;
}

void CommonMarkWalk::skipChildren()
{
    if (m_entering && m_node)
        cmark_iter_reset(m_iter, m_node, CMARK_EVENT_EXIT);
}
