/*
 * Produces fixed test content from a seeded generator: JSON backups of a given entry count, lists
 * of entry drafts, and Markdown notes of a given byte size. Each call uses one Random object
 * created from its seed, so the same seed and count always give the same output. content() builds
 * one entry's text by skewed draws from word tables. writeBackup adds ids, times, mastery, trash
 * marks and relations to those drafts and writes each entry's JSON to the file as soon as it is
 * made. It then appends up to five reading collections whose members are drawn from the ids
 * already written.
 */
#include "LibraryGenerator.h"

#include "core/model/Entry.h"
#include "core/model/LibraryJSON.h"
#include "core/model/ReadingCollection.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace LibraryGenerator {

namespace {

// Words of the running text; earlier words are drawn more often (a skewed, Zipf-like draw).
const char16_t* const words[] = {
    u"的", u"是", u"一种", u"可以", u"因为", u"所以", u"我们", u"这个", u"概念", u"方法", u"过程", u"结构",
    u"数据", u"模型", u"系统", u"关系", u"问题", u"变化", u"结果", u"原因", u"时间", u"空间", u"信息", u"能量",
    u"梯度", u"函数", u"变量", u"状态", u"网络", u"算法", u"样本", u"分布", u"误差", u"损失", u"参数", u"特征",
    u"向量", u"矩阵", u"概率", u"统计", u"假设", u"推理", u"证据", u"观察", u"实验", u"理论", u"经验", u"直觉",
    u"市场", u"价格", u"成本", u"需求", u"供给", u"激励", u"风险", u"收益", u"边际", u"均衡", u"博弈", u"合作",
    u"细胞", u"基因", u"蛋白质", u"进化", u"选择", u"突变", u"生态", u"种群", u"代谢", u"神经元", u"突触", u"记忆",
    u"语言", u"语法", u"语义", u"隐喻", u"叙事", u"读者", u"作者", u"文本", u"翻译", u"修辞", u"论证", u"反驳",
    u"历史", u"制度", u"国家", u"社会", u"文化", u"习惯", u"规范", u"权力", u"秩序", u"冲突", u"妥协", u"改革",
    u"温度", u"压力", u"速度", u"加速度", u"惯性", u"摩擦", u"波动", u"频率", u"共振", u"电荷", u"磁场", u"光子",
    u"缓存", u"索引", u"事务", u"并发", u"锁", u"队列", u"协议", u"接口", u"抽象", u"封装", u"递归", u"迭代",
    u"注意力机制", u"反向传播", u"正则化", u"过拟合", u"贝叶斯", u"熵", u"信号", u"噪声", u"反馈", u"回路",
    u"比如", u"就像", u"换句话说", u"也就是说", u"换个角度", u"在实践中", u"更重要的是", u"需要注意",
};
// The counts are derived from the arrays, so adding words to a table needs no other change.
constexpr std::size_t wordCount = sizeof(words) / sizeof(words[0]);

const char16_t* const titleParts[] = {
    u"边际", u"效用", u"递减", u"路径", u"依赖", u"认知", u"偏差", u"幸存者", u"机会", u"成本", u"沉没", u"复利",
    u"熵增", u"反脆弱", u"第一性", u"原理", u"奥卡姆", u"剃刀", u"贝叶斯", u"更新", u"纳什", u"均衡", u"囚徒",
    u"困境", u"公地", u"悲剧", u"信息", u"茧房", u"网络", u"效应", u"长尾", u"分布", u"梯度", u"下降", u"注意力",
    u"机制", u"卷积", u"神经", u"强化", u"学习", u"哈希", u"索引", u"一致性", u"哈希环", u"拜占庭", u"容错",
    u"光合", u"作用", u"自然", u"选择", u"基因", u"漂变", u"表观", u"遗传", u"量子", u"隧穿", u"相对论", u"时空",
    u"蝴蝶", u"混沌", u"分形", u"维度", u"拓扑", u"同胚", u"群论", u"对称", u"守恒", u"定律", u"热力学", u"循环",
};
constexpr std::size_t titlePartCount = sizeof(titleParts) / sizeof(titleParts[0]);

const char* const englishParts[] = {
    "marginal", "utility", "path", "dependence", "bias", "survivor", "opportunity", "cost", "compound", "entropy",
    "network", "effect", "gradient", "descent", "attention", "hash", "index", "consensus", "selection", "quantum",
    "chaos", "fractal", "topology", "symmetry", "law", "cycle", "learning", "inference", "equilibrium", "tail",
};
constexpr std::size_t englishCount = sizeof(englishParts) / sizeof(englishParts[0]);

const char16_t* const categories[] = {
    u"经济学", u"心理学", u"计算机", u"机器学习", u"数据库", u"分布式系统", u"生物学", u"遗传学", u"物理学",
    u"量子力学", u"数学", u"统计学", u"哲学", u"逻辑学", u"语言学", u"文学", u"历史", u"社会学", u"政治学",
    u"法学", u"管理学", u"设计", u"建筑", u"艺术", u"音乐", u"医学", u"神经科学", u"化学", u"天文学", u"Economics",
};
constexpr std::size_t categoryCount = sizeof(categories) / sizeof(categories[0]);

const char16_t* const digits = u"零一二三四五六七八九";

// Writes one character per decimal digit, most significant first; for example, 305 gives the
// characters for 3, 0 and 5. The do-while makes 0 produce one digit instead of an empty string.
QString chineseNumber(qint64 value)
{
    QString text;
    do {
        text.prepend(QChar(digits[value % 10]));
        value /= 10;
    } while (value > 0);
    return text;
}

// The clamp keeps the index in range as u approaches 1. Since u*u < 0.25 whenever u < 0.5, half of
// all draws land in the first quarter of the list.
QString word(Random& random)
{
    // u^2 skews towards the front of the list.
    const double u = random.unit();
    return QString::fromUtf16(words[std::min<std::size_t>(std::size_t(u * u * double(wordCount)), wordCount - 1)]);
}

// About `characters` characters of running text in sentences.
QString prose(Random& random, int characters)
{
    QString text;
    // Each sentence is 5 plus random.below(9) words long. The text stops once it reaches
    // characters, so it can run over by most of one sentence.
    while (text.size() < characters) {
        const int length = 5 + int(random.below(9));
        for (int i = 0; i < length; ++i)
            text += word(random);
        text += random.chance(0.7) ? u'，' : u'。';
    }
    // A trailing comma is swapped for a full stop, so every piece of prose ends with one.
    if (!text.endsWith(u'。'))
        text.chop(1), text += u'。';
    return text;
}

// 32 hex digits drawn at random, with a dash before digits 8, 12, 16 and 20, giving a 36-character
// id in an 8-4-4-4-12 layout.
QString identifier(Random& random)
{
    static const char hex[] = "0123456789abcdef";
    QString text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += u'-';
        text += QLatin1Char(hex[random.below(16)]);
    }
    return text;
}

EntryDraft content(Random& random, qint64 index, const QString& prefix)
{
    EntryDraft draft;
    const int parts = 2 + int(random.below(2));
    for (int i = 0; i < parts; ++i)
        draft.title += QString::fromUtf16(titleParts[random.below(titlePartCount)]);
    // The number keeps titles distinct; the words in front scatter them over the title order.
    draft.title += prefix + chineseNumber(index);
    draft.english = QString::fromLatin1(englishParts[random.below(englishCount)]) + u' '
        + QString::fromLatin1(englishParts[random.below(englishCount)]) + u' ' + QString::number(index);
    const int aliases = int(random.below(3));
    for (int i = 0; i < aliases; ++i)
        draft.aliases.append(QString::fromUtf16(titleParts[random.below(titlePartCount)]) + QString::number(index) + u'-' + QString::number(i));
    draft.summary = prose(random, 40);
    draft.analogy = QStringLiteral("就像") + prose(random, 80);
    draft.details = prose(random, 190);
    // About a third of entries contain the common phrase, which gives searches a term with many
    // hits.
    if (random.chance(0.35))
        draft.details += commonWord() + prose(random, 20);
    // Only indices 17, 9990, 19963 and so on get the rare phrase, so a library of 10,000 entries
    // contains it twice.
    if (index % 9973 == 17)
        draft.details += rarePhrase() + QStringLiteral("。");
    draft.caveat = prose(random, 45);
    // Raising u to the power 1.6 favours the front of the category list. The min keeps the index
    // in range.
    draft.category = QString::fromUtf16(categories[std::min<std::size_t>(std::size_t(std::pow(random.unit(), 1.6) * double(categoryCount)), categoryCount - 1)]);
    draft.kind = random.chance(0.15) ? EntryKind::Comparison : EntryKind::Concept;
    // chopped(1) drops the final punctuation mark of the prose before the closing title mark.
    draft.sourceTitle = QStringLiteral("《") + prose(random, 8).chopped(1) + QStringLiteral("》");
    draft.sourceURL = QStringLiteral("https://example.org/notes/") + QString::number(index);
    draft.sourceExcerpt = prose(random, 70);
    if (random.chance(0.5))
        draft.personalNote = prose(random, 40);
    return draft;
}

}

// Adds a fixed constant to the state, then mixes the sum with shifts, xors and multiplications.
// Each call advances the state once, so the whole sequence depends only on the seed.
std::uint64_t Random::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

QString rarePhrase() { return QStringLiteral("拓扑绝缘体"); }
QString commonWord() { return QStringLiteral("第一性原理"); }
QString shortWord() { return QStringLiteral("隧穿"); }

// Returns false and sets *error when the file cannot be opened or flushed. Entries are written one
// at a time instead of building the whole document in memory.
bool writeBackup(const QString& path, qint64 entries, std::uint64_t seed, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    Random random(seed);
    QStringList ids;
    ids.reserve(entries);
    QStringList liveTitles;
    file.write("{\"schemaVersion\":1,\"exportedAt\":\"" + LibraryJSON::formatDate(referenceTime).toUtf8() + "\",\"entries\":[");
    // Imports of a batch give many entries one time: due and created times come in groups.
    double batchTime = referenceTime - 730 * 86'400.0;
    for (qint64 i = 0; i < entries; ++i) {
        Entry entry;
        entry.id = identifier(random);
        entry.content = content(random, i, QString());
        const bool trashed = random.chance(0.10);
        // About 30% of trashed entries copy an earlier live title, so a trashed and a live entry
        // can share a title key.
        if (trashed && !liveTitles.isEmpty() && random.chance(0.3)) {
            // A trashed entry may share its title key with a live one (or another trashed one).
            entry.content.title = liveTitles.at(qsizetype(random.below(std::uint64_t(liveTitles.size()))));
        }
        // Relations point only to ids already written, and the same id can be drawn twice.
        // Validation comes after they are added.
        if (!ids.isEmpty()) {
            const int relations = int(random.below(4));
            for (int r = 0; r < relations; ++r)
                entry.content.relatedIDs.append(ids.at(qsizetype(random.below(std::uint64_t(ids.size())))));
        }
        entry.content = entry.content.validated();
        entry.content.id = entry.id;
        // About 2% of entries move batchTime ahead by up to three days, so creation times come in
        // long runs that share one value.
        if (random.chance(0.02))
            batchTime += random.below(86'400 * 3);
        entry.createdAt = batchTime;
        entry.updatedAt = batchTime + double(random.below(86'400 * 30));
        const double roll = random.unit();
        entry.mastery = roll < 0.5 ? Mastery::New : (roll < 0.8 ? Mastery::Learning : Mastery::Understood);
        entry.reviewCount = entry.mastery == Mastery::New ? 0 : qint64(1 + random.below(6));
        // A revision is at least 1 + reviewCount, plus a random extra amount.
        entry.revision = 1 + entry.reviewCount + qint64(random.below(3));
        entry.favorite = random.chance(0.10);
        if (entry.mastery == Mastery::New)
            entry.nextReviewAt = batchTime;
        else
            entry.nextReviewAt = referenceTime + (double(random.below(120 * 86'400)) - 50 * 86'400.0);
        if (random.chance(0.3))
            entry.lastOpenedAt = referenceTime - double(random.below(200 * 86'400)) - (random.chance(0.1) ? 0.0 : 0.5);
        // Trashed entries are deleted within 30 days before referenceTime and never join
        // liveTitles, so titles are copied only from live entries.
        if (trashed)
            entry.deletedAt = referenceTime - double(random.below(30 * 86'400));
        else
            liveTitles.append(entry.content.title);
        if (i > 0)
            file.write(",");
        file.write(LibraryJSON::bytes(entry.toJson()));
        ids.append(entry.id);
    }
    file.write("],\"collections\":[");
    // A few reading lists, one of them large, with members in an order of their own.
    const qint64 sizes[] = {12, 60, 240, 1000, std::max<qint64>(entries / 10, 1)};
    bool first = true;
    int number = 0;
    for (qint64 size : sizes) {
        // With no entries, no collections are written.
        if (ids.isEmpty())
            break;
        ReadingCollection collection;
        collection.id = identifier(random);
        collection.title = QStringLiteral("阅读集 ") + QString::number(++number);
        collection.subtitle = prose(random, 12);
        for (qint64 m = 0; m < size; ++m)
            collection.entryIDs.append(ids.at(qsizetype(random.below(std::uint64_t(ids.size())))));
        // Each later collection is created one more day before referenceTime.
        collection.createdAt = referenceTime - double(number) * 86'400.0;
        if (!first)
            file.write(",");
        first = false;
        file.write(LibraryJSON::bytes(collection.toJson()));
    }
    file.write("]}\n");
    // Flush errors are reported through *error; the file closes when it goes out of scope.
    if (!file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// A "·新" prefix goes before each number, setting these titles apart from backup titles, whose
// numbers follow the title words directly.
QList<EntryDraft> drafts(qint64 count, std::uint64_t seed)
{
    Random random(seed);
    QList<EntryDraft> result;
    result.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        result.append(content(random, i, QStringLiteral("·新")));
    return result;
}

QString markdownNotes(qint64 bytes, std::uint64_t seed)
{
    Random random(seed);
    QString text = QStringLiteral("# 读书笔记\n\n");
    qint64 size = 0;
    // Numbered items are added until their UTF-8 size reaches bytes. The heading is not counted,
    // and the last item can run over, so the text ends up somewhat larger than bytes.
    for (qint64 i = 1; size < bytes; ++i) {
        QString part = QString::number(i) + QStringLiteral(". **") + QString::fromUtf16(titleParts[random.below(titlePartCount)])
            + QString::fromUtf16(titleParts[random.below(titlePartCount)]) + chineseNumber(i) + QStringLiteral("**\n")
            + prose(random, 60) + u'\n' + prose(random, 120) + QStringLiteral("\n\n");
        size += part.toUtf8().size();
        text += part;
    }
    return text;
}

}
