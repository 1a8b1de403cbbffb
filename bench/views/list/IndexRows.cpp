/*
 * Builds reproducible index rows from a fixed pool of Chinese words and a seeded generator.
 * generate reseeds with the same constant on every call. Each row draws from the generator
 * independently of `count`, so the first n rows of any larger call equal generate(n). copied keeps
 * every field but gives the four string fields new buffers.
 */
#include "IndexRows.h"

namespace IndexRows {

namespace {

const char16_t* const syllables[] = {
    u"量子", u"隧穿", u"边际", u"成本", u"复利", u"熵", u"缓存", u"局部性", u"幸存者", u"偏差", u"均值", u"回归", u"拓扑",
    u"绝缘体", u"第一性", u"原理", u"贝叶斯", u"推断", u"博弈", u"均衡", u"梯度", u"下降", u"注意力", u"机制", u"认知",
    u"负荷", u"锚定", u"效应", u"网络", u"外部性", u"信号", u"噪声", u"相变", u"临界点", u"反馈", u"回路",
};
constexpr int syllableCount = int(sizeof(syllables) / sizeof(syllables[0]));

// A small deterministic generator (the same rows on every run).
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint32 next()
    {
        // One step of a 64-bit linear congruential generator. It returns the top 31 bits because
        // the low bits of such a generator repeat with short periods.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(m_state >> 33);
    }
    // `n` must be positive; the result lies in 0..n-1.
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint64 m_state;
};

QString words(Random& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf16(syllables[random.below(syllableCount)]);
    return text;
}

}

QList<EntrySummary> generate(qsizetype count)
{
    Random random(20260101);
    QList<EntrySummary> rows;
    rows.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        EntrySummary row;
        // The number is zero-padded to six digits; for example, row 42 gets "e000042".
        row.id = QStringLiteral("e%1").arg(i, 6, 10, QLatin1Char('0'));
        // One in six titles is too long for one line.
        const int length = random.below(6) == 0 ? 8 + random.below(4) : 1 + random.below(4);
        // The trailing index makes every title unique.
        row.title = words(random, length) + QStringLiteral(" %1").arg(i);
        row.summary = QStringLiteral("一句话解释：") + words(random, 8);
        row.category = QStringLiteral("类别 %1").arg(random.below(30));
        const int mastery = random.below(10);
        // Draws 0–4 give New, 5–7 Learning and 8–9 Understood.
        row.mastery = mastery < 5 ? Mastery::New : (mastery < 8 ? Mastery::Learning : Mastery::Understood);
        row.favorite = random.below(10) == 0;
        rows.append(row);
    }
    return rows;
}

QList<EntrySummary> copied(const QList<EntrySummary>& rows)
{
    QList<EntrySummary> copy;
    copy.reserve(rows.size());
    // Building the string from raw data and size allocates a new buffer instead of sharing the
    // original's.
    const auto fresh = [](const QString& text) { return QString(text.constData(), text.size()); };
    for (const EntrySummary& row : rows) {
        EntrySummary next = row;
        next.id = fresh(row.id);
        next.title = fresh(row.title);
        next.summary = fresh(row.summary);
        next.category = fresh(row.category);
        copy.append(next);
    }
    return copy;
}

}
