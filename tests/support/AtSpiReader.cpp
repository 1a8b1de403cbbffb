/*
 * Reads this process's own accessibility tree over the AT-SPI bus from a background thread, asking
 * what a screen reader asks, so tests can see what the bridge shows and put load on it while the
 * application runs. start() launches the thread and pumps the main event loop until run() has
 * connected, registered for events and found this process among the registered applications;
 * stop() sets the stop flag and pumps until the thread ends, since the calls are answered by this
 * same process. Each round, run() does one pending job, reads the sources of the events it heard,
 * walks a few more objects of the whole tree, and reads the list at m_listPath row by row,
 * pressing requested rows and publishing the read when it is complete. Main-thread calls hand
 * jobs, press requests and results over under m_mutex, and Session and EventSink update counters
 * held by reference.
 */
#include "AtSpiReader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

#include <unistd.h>

namespace {

// Each blocking D-Bus call waits at most this long; start() allows this on top of the registration
// time for the call in flight.
constexpr int callTimeoutMs = 10000;
// Limits both the bus-address lookup and the retry loop in run() that waits for this application
// to register.
constexpr int registrationTimeoutMs = 20000;
// A whole walk of the tree, or all the questions of one `askByIndex`.
constexpr int jobTimeoutMs = 120000;
// What one round reads besides the list's rows: the next objects of the walk through the whole tree, and
// the sources of the events that came in.
constexpr int walkedPerRound = 25;
// Caps a walk: a child is queued only while objects read plus objects queued stay below 5000.
constexpr int maxWalked = 5000;
// Once 30 distinct paths are pending, later events are only counted, not read.
constexpr int maxEventSources = 30;
// The rows read in detail: the first few, and the selected one.
constexpr int detailedRows = 2;
// AT-SPI's state bit "selected".
constexpr int stateSelected = 23;

// Fixed AT-SPI names; nullPath is what the bridge returns for "no object", so it is never queued
// or read.
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString eventInterface = QStringLiteral("org.a11y.atspi.Event.Object");

// A Ref with both strings empty means no object could be decoded.
struct Ref {
    QString service;
    QString path;
};

// One object reference (so) where `argument` stands.
Ref readRef(const QDBusArgument& argument)
{
    // Consumes one structure and moves the argument's read position past it, which lets refsFrom
    // call it in a loop over an array.
    Ref ref;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> ref.service >> path;
    argument.endStructure();
    ref.path = path.path();
    return ref;
}

// Returns an empty Ref when the value is not a D-Bus argument or not a structure, so callers just
// see an empty path.
Ref refFrom(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    return readRef(argument);
}

// Reads an array of (so) references; an empty list when the value is not a D-Bus argument.
QList<Ref> refsFrom(const QVariant& value)
{
    QList<Ref> refs;
    if (!value.canConvert<QDBusArgument>())
        return refs;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd())
        refs.append(readRef(argument));
    argument.endArray();
    return refs;
}

// Reads the array of 32-bit words that GetState returns; read() looks only at the first word,
// which holds bits 0 to 31.
QList<uint> uintsFrom(const QVariant& value)
{
    QList<uint> values;
    if (!value.canConvert<QDBusArgument>())
        return values;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        uint bits = 0;
        argument >> bits;
        values.append(bits);
    }
    argument.endArray();
    return values;
}

// The paths the bridge's signals name: the objects that changed, and the children added or removed.
class EventSink : public QObject {
    Q_OBJECT

public:
    // `heard` counts every signal, including those dropped once the path set is full.
    explicit EventSink(std::atomic<quint64>& heard) : m_heard(heard) {}

    // Returns and empties the set, so a path named by many events before a round is read once in
    // that round; the order is that of the QSet.
    QStringList take()
    {
        QStringList paths = m_paths.values();
        m_paths.clear();
        return paths;
    }

public Q_SLOTS:
    // The signal's own path is the object that changed; argument 3 is the event's variant payload,
    // which for a children change holds the added or removed child's reference.
    void objectEvent(const QDBusMessage& message)
    {
        ++m_heard;
        // Checked before inserting, so a full set also drops further children; a repeated path
        // does not grow the set.
        if (m_paths.size() >= maxEventSources)
            return;
        m_paths.insert(message.path());
        if (message.arguments().size() > 3) {
            const Ref child = refFrom(message.arguments().at(3).value<QDBusVariant>().variant());
            if (!child.path.isEmpty() && child.path != nullPath)
                m_paths.insert(child.path);
        }
    }

private:
    std::atomic<quint64>& m_heard;
    QSet<QString> m_paths;
};

// One object as a screen reader reads it.
struct Node {
    // Set only when both the role and the state calls were answered.
    bool read = false;
    QString name;
    QString role;
    bool selected = false;
    QList<Ref> children;
};

// The calls of one reading thread, on its own connection to the accessibility bus.
class Session {
public:
    // The counters live in the reader and are bumped here on the reader thread while the main
    // thread reads them.
    Session(const QDBusConnection& bus, const std::atomic<bool>& stopping, std::atomic<quint64>& calls,
            std::atomic<quint64>& objects, std::atomic<quint64>& timeouts, std::atomic<quint64>& indexAsks)
        : m_bus(bus), m_stopping(stopping), m_calls(calls), m_objects(objects), m_timeouts(timeouts),
          m_indexAsks(indexAsks)
    {
    }

    // Empty until findApplication succeeds; every ask() is sent to this bus name.
    const QString& application() const { return m_application; }

    // Once the reader stops, every call fails at once: a round ends after the call in flight.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        // An empty message is not a ReplyMessage, so every caller treats it as a failed call.
        if (m_stopping)
            return {};
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // Only answered calls add to m_calls and only NoReply or Timeout errors add to m_timeouts;
        // any other error is counted nowhere.
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            ++m_calls;
        else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                 || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            ++m_timeouts;
        return reply;
    }

    // The first value of a call to the application, or nothing when the object is gone.
    std::optional<QVariant> ask(const QString& path, const QString& interface, const QString& method,
                                const QVariantList& arguments = {})
    {
        // A reply with no arguments gives an empty QVariant, not nullopt.
        const QDBusMessage reply = call(m_application, path, interface, method, arguments);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return reply.arguments().value(0);
    }

    // Goes through the standard Properties.Get on the Accessible interface and unwraps the
    // returned variant.
    std::optional<QVariant> property(const QString& path, const QString& name)
    {
        const std::optional<QVariant> value = ask(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"), {accessibleInterface, name});
        if (!value)
            return std::nullopt;
        return value->value<QDBusVariant>().variant();
    }

    // The path of the child at `index` of the object at `path`: empty when the bridge names none, nothing
    // when the object is gone.
    std::optional<QString> childAt(const QString& path, int index)
    {
        // A bridge that names no child answers with nullPath, which is turned into an empty string
        // below.
        const std::optional<QVariant> child = ask(path, accessibleInterface, QStringLiteral("GetChildAtIndex"), {index});
        if (!child)
            return std::nullopt;
        // Keeps two failures apart: an empty string means the object answered but has no such
        // child, nullopt means the call failed.
        const Ref ref = refFrom(*child);
        return ref.path == nullPath ? QString() : ref.path;
    }

    // Read as the ChildCount property, apart from the list GetChildren returns.
    std::optional<int> childCount(const QString& path)
    {
        const std::optional<QVariant> count = property(path, QStringLiteral("ChildCount"));
        if (!count)
            return std::nullopt;
        return count->toInt();
    }

    // Breadth-first from the root; an object whose read fails is skipped together with everything
    // below it. `children` records how many refs GetChildren returned, and a stop request ends the
    // walk early with what was counted.
    QList<AtSpiReader::Counted> countTree()
    {
        QList<AtSpiReader::Counted> counted;
        QStringList next{rootPath};
        while (!next.isEmpty() && !m_stopping) {
            const QString path = next.takeFirst();
            const Node node = read(path, true, false);
            if (!node.read)
                continue;
            const QString description =
                property(path, QStringLiteral("Description")).value_or(QVariant()).toString();
            counted.append({path, node.role, int(node.children.size()), node.name, description});
            for (const Ref& child : node.children) {
                // The same cap as the walk: counted plus queued stays under maxWalked.
                if (!child.path.isEmpty() && child.path != nullPath && counted.size() + next.size() < maxWalked)
                    next.append(child.path);
            }
        }
        return counted;
    }

    // For each object, asks for the children just around the end of the counted list and then for
    // the current ChildCount; any child named at or past that count goes into pastTheEnd along
    // with its role.
    AtSpiReader::IndexAnswers askByIndex(const QList<AtSpiReader::Counted>& objects)
    {
        AtSpiReader::IndexAnswers answers;
        for (const AtSpiReader::Counted& object : objects) {
            QList<std::pair<int, QString>> named;
            bool gone = false;
            // Asks indices children-1 to children+1, skipping negatives: for 3 children that is 2,
            // 3 and 4, for 0 children just 0 and 1; the first failed call ends the object.
            for (int index = object.children - 1; index <= object.children + 1 && !gone; ++index) {
                if (index < 0)
                    continue;
                const std::optional<QString> child = childAt(object.path, index);
                ++answers.asked;
                gone = !child;
                if (child && !child->isEmpty())
                    named.append({index, *child});
            }
            // An object that stopped answering is skipped whole: no current count and no
            // past-the-end entries.
            const std::optional<int> count = gone ? std::nullopt : childCount(object.path);
            if (!count)
                continue;
            answers.countsNow.insert(object.path, *count);
            for (const auto& [index, child] : std::as_const(named)) {
                // With a current count of 3, a child named at index 2 is in range, while one at
                // index 3 or 4 is recorded.
                if (index < *count)
                    continue;
                const std::optional<QVariant> childRole = ask(child, accessibleInterface, QStringLiteral("GetRoleName"));
                answers.pastTheEnd.append(
                    {object.path, object.role, index, *count, childRole ? childRole->toString() : QString()});
            }
        }
        return answers;
    }

    // Tells the registry that this connection listens to every object, window and focus event.
    bool listen(QString* error)
    {
        // Registers the three event prefixes one by one and gives up at the first refusal, with
        // its message in `error`.
        for (const char* event : {"Object:", "Window:", "Focus:"}) {
            const QDBusMessage reply = call(registryService, QStringLiteral("/org/a11y/atspi/registry"), registryService,
                                            QStringLiteral("RegisterEvent"),
                                            {QString::fromLatin1(event), QStringList(), QString()});
            if (reply.type() != QDBusMessage::ReplyMessage) {
                *error = QStringLiteral("the registry refused the event listener: ") + reply.errorMessage();
                return false;
            }
        }
        return true;
    }

    // Finds this process among the applications registered on the bus.
    bool findApplication()
    {
        // The registry root's children are the registered applications; each is matched by
        // comparing its bus name owner's process id with ours.
        const QDBusMessage reply = call(registryService, rootPath, accessibleInterface, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        for (const Ref& application : refsFrom(reply.arguments().value(0))) {
            const QDBusReply<uint> pid = m_bus.interface()->servicePid(application.service);
            if (pid.isValid() && pid.value() == uint(::getpid())) {
                m_application = application.service;
                return true;
            }
        }
        // False also when this process has not registered yet; run() retries.
        return false;
    }

    // Reads what a screen reader reads of an object it comes to: role, name, states; with `children`
    // its children; with `details` also its place among its parent's children, its parent, its extents,
    // its actions and its relations.
    Node read(const QString& path, bool children, bool details)
    {
        // A failed role call returns a node with read false, and m_objects is not counted.
        Node node;
        const std::optional<QVariant> role = ask(path, accessibleInterface, QStringLiteral("GetRoleName"));
        if (!role)
            return node;
        node.role = role->toString();
        node.name = property(path, QStringLiteral("Name")).value_or(QVariant()).toString();
        const std::optional<QVariant> state = ask(path, accessibleInterface, QStringLiteral("GetState"));
        if (state) {
            const QList<uint> bits = uintsFrom(*state);
            // Only the first state word is tested, as bit 23.
            node.selected = !bits.isEmpty() && (bits.first() & (1u << stateSelected));
        }
        if (children) {
            if (const std::optional<QVariant> found = ask(path, accessibleInterface, QStringLiteral("GetChildren")))
                node.children = refsFrom(*found);
        }
        // The answers are thrown away: these calls only load the bridge with the questions a
        // screen reader asks about an object it lands on.
        if (details) {
            property(path, QStringLiteral("Parent"));
            ask(path, accessibleInterface, QStringLiteral("GetIndexInParent"));
            ask(path, accessibleInterface, QStringLiteral("GetRelationSet"));
            ask(path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
            ask(path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        }
        // An object whose role answered is counted in m_objects even when its state call failed
        // and it counts as unread.
        node.read = state.has_value();
        ++m_objects;
        return node;
    }

    // Reads the next `count` objects of a breadth-first walk through the whole tree, which starts again
    // at the root once it is through.
    void walk(int count)
    {
        // The queue persists across rounds. When it is empty at the start of a round, the walk
        // restarts at the root; when it runs dry partway through, the round ends, so the restart
        // waits for the next call.
        for (int i = 0; i < count; ++i) {
            if (m_walk.isEmpty()) {
                if (i > 0)
                    return;
                m_walk.append(rootPath);
                m_walked = 0;
            }
            const QString path = m_walk.takeFirst();
            const Node node = read(path, true, false);
            ++m_walked;
            // A reader's next questions: the last child and the one after it, by the count just read.
            if (node.read) {
                // With 3 children this asks indices 2 and 3; with none it asks index 0 only.
                for (qsizetype index = std::max<qsizetype>(0, node.children.size() - 1); index <= node.children.size();
                     ++index) {
                    childAt(path, int(index));
                    ++m_indexAsks;
                }
            }
            for (const Ref& child : node.children) {
                // The cap counts objects read since the last restart plus those still queued.
                if (!child.path.isEmpty() && child.path != nullPath && m_walked + m_walk.size() < maxWalked)
                    m_walk.append(child.path);
            }
        }
    }

private:
    // A copy of the connection handle; run() drops the named connection only after the Session is
    // gone.
    QDBusConnection m_bus;
    const std::atomic<bool>& m_stopping;
    QStringList m_walk;
    int m_walked = 0;
    std::atomic<quint64>& m_calls;
    std::atomic<quint64>& m_objects;
    std::atomic<quint64>& m_timeouts;
    std::atomic<quint64>& m_indexAsks;
    QString m_application;
};

// Each reader gets a distinct connection name, so two readers in one process do not share or drop
// each other's connection.
int connectionNumber()
{
    static std::atomic<int> next{0};
    return ++next;
}

}

// Asks the session bus's accessibility service for the address of the accessibility bus; on
// failure it returns an empty string and writes the reason to `error`, which must not be null.
QString AtSpiReader::busAddress(QString* error)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        *error = QStringLiteral("no session bus: ") + session.lastError().message();
        return {};
    }
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, registrationTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = QStringLiteral("no accessibility bus: ") + reply.errorMessage();
        return {};
    }
    return reply.arguments().value(0).toString();
}

// The object path under the accessible prefix followed by the interface's QAccessible unique id.
QString AtSpiReader::pathOf(QAccessibleInterface* list)
{
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(list));
}

// Nothing runs until start().
AtSpiReader::AtSpiReader(const QString& busAddress, const QString& listPath)
    : m_address(busAddress), m_listPath(listPath),
      m_connectionName(QStringLiteral("atspi-reader-%1").arg(connectionNumber()))
{
}

// Stops and joins the thread, if one was started.
AtSpiReader::~AtSpiReader()
{
    stop();
}

// Gives up after registration time plus one call time; the error comes from run() when it failed,
// otherwise it is a timeout message.
bool AtSpiReader::start(QString* error)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
    QElapsedTimer timer;
    timer.start();
    // The main thread answers the reader's calls while it waits.
    while (!m_started && !m_failed && timer.elapsed() < registrationTimeoutMs + callTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_started)
        return true;
    // m_error is written under the mutex on the reader thread.
    QMutexLocker lock(&m_mutex);
    *error = m_error.isEmpty() ? QStringLiteral("the reader did not start in time") : m_error;
    return false;
}

// A no-op when never started. Setting m_stopping makes every later Session::call return at once,
// and the loop keeps the main thread answering so that the call in flight can finish.
void AtSpiReader::stop()
{
    if (!m_thread)
        return;
    m_stopping = true;
    while (!m_thread->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_thread.reset();
}

// A copy of the last complete read; rows from a read cut short never replace it.
AtSpiReader::ListRead AtSpiReader::lastList() const
{
    QMutexLocker lock(&m_mutex);
    return m_list;
}

// Queued for the reader thread, which presses each row whose name matches in its next round that
// lists the row.
void AtSpiReader::press(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_pressRequests.append(name);
}

void AtSpiReader::publish(const ListRead& list)
{
    QMutexLocker lock(&m_mutex);
    m_list = list;
}

// Jobs are numbered: this one is done once m_jobsDone reaches its number. After one timeout,
// m_jobLate fails this job and every later one without sending it.
bool AtSpiReader::runJob(Job job, const QList<Counted>& objects)
{
    if (m_jobLate || !m_thread)
        return false;
    quint64 number = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_job = job;
        m_jobObjects = objects;
        number = ++m_jobsAsked;
    }
    QElapsedTimer timer;
    timer.start();
    // The main thread answers the reader's calls while it waits.
    while (m_jobsDone.load() < number && !m_failed && timer.elapsed() < jobTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A job done late would give its answers to a later one.
    m_jobLate = m_jobsDone.load() < number;
    return !m_jobLate;
}

// Called once per round on the reader thread. It copies the newest job under the lock, runs it
// without the lock, then stores the results and marks that number done.
template <typename Session>
void AtSpiReader::doJob(Session& session)
{
    quint64 number = 0;
    Job job = Job::CountTree;
    QList<Counted> objects;
    {
        QMutexLocker lock(&m_mutex);
        // Nothing is pending when the last asked number has already been done.
        if (m_jobsAsked == m_jobsDone.load())
            return;
        number = m_jobsAsked;
        job = m_job;
        objects = m_jobObjects;
    }
    QList<Counted> counted;
    IndexAnswers answers;
    if (job == Job::CountTree)
        counted = session.countTree();
    else
        answers = session.askByIndex(objects);
    QMutexLocker lock(&m_mutex);
    m_counted = counted;
    m_answers = answers;
    m_jobsDone = number;
}

// Empty when the job failed or timed out.
QList<AtSpiReader::Counted> AtSpiReader::countTree()
{
    if (!runJob(Job::CountTree))
        return {};
    QMutexLocker lock(&m_mutex);
    return m_counted;
}

AtSpiReader::IndexAnswers AtSpiReader::askByIndex(const QList<Counted>& objects)
{
    if (!runJob(Job::AskByIndex, objects))
        return {};
    QMutexLocker lock(&m_mutex);
    return m_answers;
}

// Returns the queued names and leaves the queue empty in one locked step.
QStringList AtSpiReader::takePressRequests()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_pressRequests, {});
}

// Every early exit records the reason through `fail` and drops the named connection before
// returning.
void AtSpiReader::run()
{
    const auto fail = [this](const QString& error) {
        QMutexLocker lock(&m_mutex);
        m_error = error;
        m_failed = true;
    };
    {
        // A private named connection, so this thread's blocking calls do not go over the
        // application's own connections.
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
        if (!bus.isConnected()) {
            fail(QStringLiteral("cannot connect to the accessibility bus: ") + bus.lastError().message());
            QDBusConnection::disconnectFromBus(m_connectionName);
            return;
        }
        Session session(bus, m_stopping, m_calls, m_objects, m_timeouts, m_indexAsks);
        QString error;
        if (!session.listen(&error)) {
            fail(error);
            QDBusConnection::disconnectFromBus(m_connectionName);
            return;
        }
        QElapsedTimer timer;
        timer.start();
        // Retries every 50 ms, since the application may register on the bus after the reader
        // starts.
        while (!session.findApplication() && !m_stopping && timer.elapsed() < registrationTimeoutMs)
            QThread::msleep(50);
        if (session.application().isEmpty()) {
            fail(QStringLiteral("this application never registered on the accessibility bus"));
            QDBusConnection::disconnectFromBus(m_connectionName);
            return;
        }
        // The sink lives on this thread, so its slot runs from the processEvents call that opens
        // each round.
        EventSink events(m_events);
        for (const char* member : {"StateChanged", "ChildrenChanged", "PropertyChange"}) {
            bus.connect(session.application(), QString(), eventInterface, QString::fromLatin1(member), &events,
                        SLOT(objectEvent(QDBusMessage)));
        }
        // Set only once listening, the application and the signal connections are all in place,
        // which is what start() waits for.
        m_started = true;

        // Order of each round: events, the pending job, the event sources, part of the tree walk,
        // then the list.
        for (quint64 round = 1; !m_stopping; ++round) {
            QCoreApplication::processEvents();
            doJob(session);
            for (const QString& path : events.take())
                session.read(path, true, true);
            session.walk(walkedPerRound);
            {
                // The list itself is read with its children and details.
                const Node list = session.read(m_listPath, true, true);
                ListRead read{round, {}};
                bool whole = list.read;
                QStringList presses = takePressRequests();
                for (const Ref& child : list.children) {
                    // The first detailedRows rows get detailed reads; a selected row gets one more
                    // detailed read after that.
                    const Node row = session.read(child.path, false, read.rows.size() < detailedRows);
                    if (row.selected)
                        session.read(child.path, false, true);
                    // One unread row marks the whole read incomplete.
                    whole = whole && row.read;
                    read.rows.append({row.name, row.role, row.selected});
                    // removeAll drops every request for this name, so duplicate requests give one
                    // press per matching row; m_presses counts only the DoAction calls that were
                    // answered.
                    if (presses.removeAll(row.name) > 0
                        && session.ask(child.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"),
                                       {0}))
                        ++m_presses;
                }
                // A press whose row is not there (yet) waits for the next round.
                if (!presses.isEmpty()) {
                    QMutexLocker lock(&m_mutex);
                    m_pressRequests += presses;
                }
                // A read that a change of the rows cut short is not shown.
                if (whole)
                    publish(read);
            }
            // Rounds are numbered from 1, and each published read carries its round.
            m_rounds = round;
        }
    }
    // Runs after the Session and sink have gone out of scope, so nothing uses the named connection
    // once it is dropped.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

#include "AtSpiReader.moc"
