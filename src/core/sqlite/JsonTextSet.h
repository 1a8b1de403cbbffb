#pragma once

#include <QByteArray>
#include <QSet>

#include <string_view>

// A set of texts, and whether a JSON text holds one of them as a string value: the test
// "EXISTS(SELECT 1 FROM json_tree(X) WHERE type='text' AND atom IN (the set))" without building the
// tree, for a text X that json_valid() accepts.
//
// Member names are not values. A value is compared as json_tree() gives it: its escapes read, its
// bytes compared with the set's. The few escapes whose reading is SQLite's own (\u0000, surrogates)
// count as a match, as does every value when the set holds a text that is not plain UTF-8, so that
// the answer errs only towards "found": a caller that decodes what was found loses nothing.
class JsonTextSet {
public:
    explicit JsonTextSet(const QSet<QByteArray>& texts);

    // Whether a string value of `json` is one of the texts; `json` must be valid JSON (on anything
    // else the answer means nothing).
    bool foundIn(std::string_view json) const;

private:
    bool contains(std::string_view value, bool escaped) const;

    QSet<QByteArray> m_texts;
    qsizetype m_shortest = 0;
    qsizetype m_longest = 0;
    bool m_everything = false;
};
