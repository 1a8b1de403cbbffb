#include "core/io/CommonMarkTree.h"

#include <cmark-gfm-core-extensions.h>

#include <cstring>
#include <new>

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

CommonMarkTree::CommonMarkTree(QByteArrayView utf8)
{
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (!parser)
        throw std::bad_alloc();
    for (cmark_syntax_extension* extension : {extensions().table, extensions().tasklist}) {
        if (extension)
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.data(), size_t(utf8.size()));
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    if (!m_root)
        throw std::bad_alloc();
}

CommonMarkTree::~CommonMarkTree()
{
    cmark_node_free(m_root);
}

bool CommonMarkTree::isTable(cmark_node* node)
{
    return hasType(node, "table");
}

bool CommonMarkTree::isTableRow(cmark_node* node)
{
    return hasType(node, "table_row") || hasType(node, "table_header");
}

CommonMarkWalk::CommonMarkWalk(cmark_node* root)
    : m_iter(cmark_iter_new(root))
{
    if (!m_iter)
        throw std::bad_alloc();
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
