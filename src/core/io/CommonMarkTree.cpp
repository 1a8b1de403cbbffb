#include "core/io/CommonMarkTree.h"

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
    // cmark's allocator ends the process when memory runs out, so nothing here returns null.
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
    if (tables == Tables::Read && extensions().table)
        cmark_parser_attach_syntax_extension(parser, extensions().table);
    if (extensions().tasklist)
        cmark_parser_attach_syntax_extension(parser, extensions().tasklist);
    cmark_parser_feed(parser, utf8.data(), size_t(utf8.size()));
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
}

CommonMarkTree::~CommonMarkTree()
{
    cmark_node_free(m_root);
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
