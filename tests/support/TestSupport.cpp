/*
 * Gives the tests their fixtures: a temporary library file and stores opened on it, a second raw
 * SQLite connection for checking or changing the file behind the store's back, seed content and
 * generated note text, and a way to run code in a forked child where a folder is bind-mounted
 * under a second path. The query helpers report failures through QTest rather than aborting, so
 * callers get 0 or an empty string after a recorded failure.
 */
#include "TestSupport.h"

#include "core/model/LibraryJSON.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace TestSupport {

void isolate()
{
    // Test mode sends QStandardPaths to separate test folders, and clearing VARNOLY_DATABASE stops
    // an outside setting from choosing the library.
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("VARNOLY_DATABASE");
}

SeedContent seedContent()
{
    QFile file(QStringLiteral(VARNOLY_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the seed file %s", VARNOLY_SEED_FILE);
    return SeedContent::fromJson(LibraryJSON::parse(QByteArrayView(file.readAll())));
}

TemporaryLibrary::TemporaryLibrary()
{
    m_path = m_dir.filePath(QStringLiteral("library.sqlite"));
}

std::unique_ptr<DictionaryStore> TemporaryLibrary::open(bool seed) const
{
    return open(seed, DictionaryStore::Options());
}

std::unique_ptr<DictionaryStore> TemporaryLibrary::open(bool seed, DictionaryStore::Options options) const
{
    return std::make_unique<DictionaryStore>(m_path, seed, std::move(options));
}

// Opens an unseeded store whose clock is the fake one, so the test controls the times the store
// records.
std::unique_ptr<DictionaryStore> TemporaryLibrary::open(const FakeClock& clock) const
{
    DictionaryStore::Options options;
    options.clock = clock.clock();
    return open(false, std::move(options));
}

OtherConnection::OtherConnection(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    // The connection waits up to 5000 ms for a lock held by the store instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

OtherConnection::~OtherConnection()
{
    sqlite3_close(m_db);
}

// Unlike `exec`, a failing statement here records no test failure; the caller only gets false.
bool OtherConnection::tryExec(const QString& sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    return result == SQLITE_OK;
}


namespace {

void failQuery(const QString& reason, const QString& sql)
{
    QTest::qFail(qPrintable(QStringLiteral("query failed (%1): %2").arg(reason, sql)), __FILE__, __LINE__);
}

// One result row of a query that must succeed and return a row; fails the running test otherwise.
class SingleRow {
public:
    SingleRow(sqlite3* db, const QString& sql) : m_sql(sql)
    {
        // `QTest::qFail` records the failure but returns, so the constructor stops here and leaves
        // `m_hasRow` false. Callers must check `hasRow()` before reading a column.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK) {
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
            return;
        }
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            m_hasRow = true;
        else if (result == SQLITE_DONE)
            fail(QStringLiteral("no row"));
        else
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~SingleRow() { sqlite3_finalize(m_statement); }
    SingleRow(const SingleRow&) = delete;
    SingleRow& operator=(const SingleRow&) = delete;

    bool hasRow() const { return m_hasRow; }
    sqlite3_stmt* statement() const { return m_statement; }
    void fail(const QString& reason) const { failQuery(reason, m_sql); }

private:
    QString m_sql;
    sqlite3_stmt* m_statement = nullptr;
    bool m_hasRow = false;
};

}

void OtherConnection::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QStringLiteral("?");
        sqlite3_free(message);
        failQuery(text, sql);
    }
}

qint64 OtherConnection::scalar(const QString& sql)
{
    const SingleRow row(m_db, sql);
    if (!row.hasRow())
        return 0;
    // A NULL or text column is reported as a failure rather than silently converted by
    // `sqlite3_column_int64`.
    if (sqlite3_column_type(row.statement(), 0) != SQLITE_INTEGER) {
        row.fail(QStringLiteral("the first column is not an integer"));
        return 0;
    }
    return sqlite3_column_int64(row.statement(), 0);
}

QString OtherConnection::text(const QString& sql)
{
    const SingleRow row(m_db, sql);
    if (!row.hasRow())
        return QString();
    const unsigned char* text = sqlite3_column_text(row.statement(), 0);
    // A NULL column comes back as a null QString.
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

EntryDraft draft(const QString& title, const QString& summary)
{
    EntryDraft d;
    d.title = title;
    d.summary = summary;
    return d;
}

namespace {

bool writeText(const char* path, const QByteArray& text)
{
    // There is no O_CREAT, so this only writes files that already exist, such as the /proc/self
    // entries below.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// A mount namespace of this process's own, whose mounts no other process sees: as root directly, or
// else as root of a new user namespace (which only a single-threaded process may enter).
bool ownMountNamespace()
{
    // Plain unshare needs CAP_SYS_ADMIN. Otherwise a new user namespace maps the caller's uid and
    // gid to root. "deny" must be written to setgroups before gid_map, or the kernel rejects the
    // gid mapping for an unprivileged process.
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
        const QByteArray gid = QByteArray::number(qulonglong(::getgid()));
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny")
            || !writeText("/proc/self/uid_map", "0 " + uid + " 1") || !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    // Marking every mount private keeps the later bind mount from spreading back into the parent's
    // namespace.
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}

std::optional<QString> inSecondMount(const QString& folder, const QString& alias, const std::function<QString()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe");
    // Flushing first stops stdio buffers from being copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        qFatal("fork");
    // The child of fork has only the calling thread, which is why it may enter a new user
    // namespace even though the test process has other threads. It ends with `_exit` so that no
    // static destructors or atexit handlers of the copied process run.
    if (child == 0) {
        ::close(channel[0]);
        // The first byte tells whether the folder could be mounted.
        QByteArray answer = "-";
        if (ownMountNamespace()
            && ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(alias).constData(), nullptr, MS_BIND, nullptr) == 0)
            answer = "+" + body().toUtf8();
        const bool written = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    // This reads until end of file. End of file arrives only because the parent closed its own
    // write end, and the child's end closes when it exits.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // "-" means the mount namespace or the bind mount could not be set up, so the caller can skip
    // the test. Output that does not start with "+" or a nonzero exit gives a fixed marker string
    // instead.
    if (answer == "-")
        return std::nullopt;
    // A child that ended otherwise gives an answer no test expects.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !answer.startsWith('+'))
        return QStringLiteral("<the child process ended abnormally>");
    return QString::fromUtf8(answer.mid(1));
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write is fatal, so a returned path always holds all of `bytes`.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString courseNotes()
{
    // There are 53 topics, numbered 1 to 53 in the headings.
    const QStringList topics{
        u"什么是机器学习"_qs, u"数据与特征"_qs, u"监督学习"_qs, u"无监督学习"_qs, u"强化学习"_qs,
        u"训练集与测试集"_qs, u"损失函数"_qs, u"梯度下降"_qs, u"学习率"_qs, u"过拟合与欠拟合"_qs,
        u"正则化"_qs, u"交叉验证"_qs, u"线性回归"_qs, u"逻辑回归"_qs, u"决策树"_qs,
        u"随机森林"_qs, u"支持向量机"_qs, u"K 近邻"_qs, u"朴素贝叶斯"_qs, u"K 均值聚类"_qs,
        u"层次聚类"_qs, u"主成分分析"_qs, u"特征缩放"_qs, u"独热编码"_qs, u"偏差与方差"_qs,
        u"混淆矩阵"_qs, u"精确率与召回率"_qs, u"ROC 曲线"_qs, u"集成学习"_qs, u"梯度提升"_qs,
        u"神经网络"_qs, u"激活函数"_qs, u"反向传播"_qs, u"批量归一化"_qs, u"Dropout"_qs,
        u"卷积神经网络"_qs, u"池化"_qs, u"循环神经网络"_qs, u"长短期记忆网络"_qs, u"注意力机制"_qs,
        u"Transformer"_qs, u"词向量"_qs, u"迁移学习"_qs, u"数据增强"_qs, u"超参数搜索"_qs,
        u"早停"_qs, u"优化器"_qs, u"模型评估"_qs, u"模型部署"_qs, u"特征选择"_qs,
        u"异常检测"_qs, u"推荐系统"_qs, u"课程总结"_qs};
    QString text = u"# 机器学习课程笔记\n\n"
                   u"> 这是一学期课程的整理笔记，按讲次排列，每一节先讲直觉，再讲做法。\n"
                   u"> 笔记中的代码都在课程的练习环境里运行过。\n\n"
                   u"阅读建议：\n\n- 先通读一遍，标出不懂的地方。\n- 第二遍对照代码动手试一试。\n- 第三遍只看每节的要点。\n\n"
                   u"---\n\n"_qs;
    // Each topic gets a "## n. topic" heading, three paragraphs that mention the topic or its
    // number, and a Python code block, so the text grows with the topic count.
    for (qsizetype i = 0; i < topics.size(); ++i) {
        const QString topic = topics[i];
        const QString number = QString::number(i + 1);
        text += u"## "_qs + number + u". "_qs + topic + u"\n\n"_qs;
        text += u"学习"_qs + topic + u"时，最容易犯的错误是只记公式而不理解背后的直觉；公式本身并不复杂，"
                u"难点在于判断什么时候该用、什么时候不该用，以及用错了会看到什么样的结果，这一点往往要到第一次独立做项目时才体会得最深。\n"_qs;
        text += u"老师在课上强调，"_qs + topic + u"不是孤立的技巧，而是整个建模流程中的一环：先看数据的分布，"
                u"再决定方法，最后用验证集检查结论是否可靠，每一步都要记下参数和结果，免得过几个星期再也想不起当时为什么这样选。\n"_qs;
        text += u"课后练习要求用同一份数据比较几种做法，并解释结果为什么不同；如果样本量翻倍，结论会变吗？"
                u"请把思考写在讲义第 "_qs + number + u" 页的空白处，下次上课前交给助教，助教会在批改时写下评语并挑出典型的错误。\n\n"_qs;
        // Only the third section (i == 2) adds a numbered list. Its first item puts the text on an
        // indented line under the bold label, and the second puts it after a colon on the same
        // line.
        if (i == 2) {
            text += u"监督学习从带标签的样本中学习输入到输出的映射，常见任务分为两类：\n\n"
                    u"1. **分类**\n   预测离散的类别，例如判断一封邮件是不是垃圾邮件。\n"
                    u"2. **回归**：预测连续的数值，例如根据面积和位置估计房价。\n\n"_qs;
        }
        text += u"```python\nimport numpy as np\n# 第 "_qs + number
                + u" 讲的练习：划分训练集和测试集\nX_train, X_test, y_train, y_test = train_test_split(X, y, test_size=0.2)\n"
                  u"model.fit(X_train, y_train)\nprint(model.score(X_test, y_test))\n```\n\n"_qs;
    }
    return text;
}

}
