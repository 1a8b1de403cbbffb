#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QAccessibleInterface;
class QThread;

// A screen reader's side of AT-SPI, for the window tests that run with a session bus: on a connection of
// its own to the session's accessibility bus and in a thread of its own, it tells the registry that it
// listens to every object, window and focus event (so Qt's bridge sends them, and routes the keys
// through the registry, as it does while Orca runs), then reads this process's accessible tree over and
// over, as fast as the bridge answers: the rows of one list (name, role, states; the first and the
// selected also their index, parent, extents, actions and relations), the sources of the events the
// bridge sends, and a slice of a walk through the whole tree, where it also asks each object for its last
// child and the one after by index, with the count it read a call before (as a reader that reads the count,
// then each child, does). Objects that go while being read are part of the game: their calls fail and are
// skipped.
//
// Every call waits at most a few seconds; stopping waits for the call in flight, which the main thread
// answers while it waits.
class AtSpiReader {
public:
    struct Row {
        QString name;
        QString role;
        bool selected = false;
    };
    // The list as one round read it, children in order.
    struct ListRead {
        quint64 round = 0;
        QList<Row> rows;
    };
    // An object of the tree, its name and description and its child count, as the reader read them.
    struct Counted {
        QString path;
        QString role;
        int children = 0;
        QString name;
        QString description;
    };
    // A child named at an index that the object's count, read right after, does not hold.
    struct PastTheEnd {
        QString path;
        QString role;
        int index = 0;
        int count = 0;
        // The role of the child named (empty when it could not be read).
        QString childRole;
    };
    // What asking objects for children by index gave.
    struct IndexAnswers {
        int asked = 0;
        // The count of each object still there, read after its questions.
        QHash<QString, int> countsNow;
        QList<PastTheEnd> pastTheEnd;
    };

    // The address of the session's accessibility bus (org.a11y.Bus, which D-Bus starts when it is not
    // running). Empty, with the reason in `error`, when there is no session bus or no bus launcher.
    static QString busAddress(QString* error);

    // The path under which the bridge offers `list` (a list's interface keeps its path while it lives).
    static QString pathOf(QAccessibleInterface* list);

    // Reads the list at `listPath` every round.
    AtSpiReader(const QString& busAddress, const QString& listPath);
    ~AtSpiReader();
    AtSpiReader(const AtSpiReader&) = delete;
    AtSpiReader& operator=(const AtSpiReader&) = delete;

    // Starts reading once this application is registered on the bus; false, with the reason, when it
    // never was. Runs the main thread's events while it waits.
    bool start(QString* error);
    void stop();

    // The rounds finished so far; a round that starts after a change ends at a number above
    // `rounds() + 1` counted before it.
    quint64 rounds() const { return m_rounds.load(); }
    // The latest whole read of the list (round 0 while there was none).
    ListRead lastList() const;
    // The calls answered and the objects read, over all rounds.
    quint64 calls() const { return m_calls.load(); }
    quint64 objectsRead() const { return m_objects.load(); }
    // Calls the bridge did not answer in time.
    quint64 timeouts() const { return m_timeouts.load(); }
    // The bridge's object events heard (state, children and property changes).
    quint64 eventsHeard() const { return m_events.load(); }

    // Walks this application's whole tree once, reads every object's name and description and counts its
    // children (at most a few thousand objects). Runs the main thread's events while the reader walks; empty when it did not finish in
    // time, and so is every later question.
    QList<Counted> countTree();
    // Asks each of `objects` for its child at the count read before less one, at that count and past it,
    // then reads its count now. Runs the main thread's events meanwhile.
    IndexAnswers askByIndex(const QList<Counted>& objects);

    // Has the next round press (the first action, "Press") the list's child named `name`.
    void press(const QString& name);
    // Presses that reached a child.
    quint64 presses() const { return m_presses.load(); }
    // Children asked for by index in the walk.
    quint64 indexAsks() const { return m_indexAsks.load(); }

private:
    enum class Job { CountTree, AskByIndex };

    void run();
    // Gives the reader `job` (with `objects` to ask) and waits, running the main thread's events, until it
    // is done; false when it was not done in time, and at once from then on.
    bool runJob(Job job, const QList<Counted>& objects = {});
    // The reader's side: does the job asked for last when it is not done yet.
    template <typename Session>
    void doJob(Session& session);
    void publish(const ListRead& list);
    QStringList takePressRequests();

    QString m_address;
    QString m_listPath;
    QString m_connectionName;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_failed{false};
    std::atomic<quint64> m_rounds{0};
    std::atomic<quint64> m_calls{0};
    std::atomic<quint64> m_objects{0};
    std::atomic<quint64> m_timeouts{0};
    std::atomic<quint64> m_events{0};
    std::atomic<quint64> m_presses{0};
    std::atomic<quint64> m_indexAsks{0};
    // Jobs are numbered: the reader does the last one asked for, once.
    std::atomic<quint64> m_jobsDone{0};
    bool m_jobLate = false;
    mutable QMutex m_mutex;
    QString m_error;
    ListRead m_list;
    QStringList m_pressRequests;
    quint64 m_jobsAsked = 0;
    Job m_job = Job::CountTree;
    QList<Counted> m_jobObjects;
    QList<Counted> m_counted;
    IndexAnswers m_answers;
};
