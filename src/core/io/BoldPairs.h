#pragma once

#include <QString>
#include <QStringList>

// The "**" of a line of Markdown that pair up as bold, read as people write them: "**" opens before a
// character that is not white space and closes after one, and a closing one pairs with the nearest
// open one. Unlike CommonMark, punctuation beside them does not matter ("**熵（Entropy）**的定义",
// "这是**“重点”**吧"). Inline code keeps its asterisks, and so does a "**" without a partner.
namespace BoldPairs {

// `line` without its paired "**"; each of `labels` is removed first, outside inline code.
QString removed(const QString& line, const QStringList& labels = {});

}
