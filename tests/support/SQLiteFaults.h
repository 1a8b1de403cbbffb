#pragma once

// Makes the library file fail on demand, for every SQLite connection of the test process.
//
// A file-system layer is registered as SQLite's default: it passes everything to the real one, but
// while a fault is switched on it refuses the shared-memory locks of the write-ahead log, so that
// every read (which needs a read lock) or every write (which needs the write lock) fails at once
// with an I/O error instead of waiting out the busy time-out. Unlocking is never refused, so the
// connections stay usable once the fault is switched off.

#include <sqlite3.h>

#include <atomic>

namespace AppTestSupport {

class SQLiteFaults {
public:
    enum class Fault { None, Everything, Writes };

    // Registers the layer (once); call before any library is opened.
    static void install()
    {
        if (state().base)
            return;
        State& s = state();
        s.base = sqlite3_vfs_find(nullptr);
        s.vfs = *s.base;
        s.vfs.zName = "varnoly-test-faults";
        s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.base->szOsFile;
        s.vfs.xOpen = &open;
        s.vfs.pNext = nullptr;
        sqlite3_vfs_register(&s.vfs, 1);
    }

    static void set(Fault fault) { state().fault.store(fault); }

    // Switches a fault on for its lifetime.
    class Scope {
    public:
        explicit Scope(Fault fault) { set(fault); }
        ~Scope() { set(Fault::None); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    struct State {
        sqlite3_vfs* base = nullptr;
        sqlite3_vfs vfs{};
        sqlite3_io_methods methods{};
        std::atomic<Fault> fault{Fault::None};
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        File* wrapped = reinterpret_cast<File*>(file);
        wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
        wrapped->base.pMethods = nullptr;
        const int result = state().base->xOpen(state().base, name, wrapped->real, flags, outFlags);
        if (wrapped->real->pMethods) {
            sqlite3_io_methods& m = state().methods;
            if (m.iVersion == 0) {
                m.iVersion = 3;
                m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
                m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
                m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                    return real(f)->pMethods->xWrite(real(f), b, n, o);
                };
                m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); };
                m.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
                m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); };
                m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
                m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
                m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
                    return real(f)->pMethods->xCheckReservedLock(real(f), r);
                };
                m.xFileControl = [](sqlite3_file* f, int op, void* a) {
                    return real(f)->pMethods->xFileControl(real(f), op, a);
                };
                m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
                m.xDeviceCharacteristics = [](sqlite3_file* f) {
                    return real(f)->pMethods->xDeviceCharacteristics(real(f));
                };
                m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
                    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
                };
                m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                    const Fault fault = state().fault.load();
                    if ((flags & SQLITE_SHM_LOCK)
                        && (fault == Fault::Everything
                            || (fault == Fault::Writes && (flags & SQLITE_SHM_EXCLUSIVE) && offset == 0)))
                        return SQLITE_IOERR;
                    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
                };
                m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
                m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
                m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                    return real(f)->pMethods->xFetch(real(f), o, n, p);
                };
                m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
                    return real(f)->pMethods->xUnfetch(real(f), o, p);
                };
            }
            wrapped->base.pMethods = &m;
        }
        return result;
    }
};

}
