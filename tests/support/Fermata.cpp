// A library a test loads into a process it starts (LD_PRELOAD) to stop that process dead right
// after one chosen operation of the many it makes on disk and on the database: a rename, a link,
// an unlink, or a statement of either engine. Nothing is counted until the process arms it
// (ZovFermataArma, found with dlsym): the count then starts, and right after the n-th operation the
// library prints "OPERAZIONE=<what it was>", calls the process's own callback and ends the
// process at once, with no cleaning up, as a crash would. The programs the process starts do not
// load it. Armed for writes only (ZovFermataSoloScritture), it does not count a statement that
// leaves nothing a later process finds (a read, the start or the undoing of a transaction, a
// statement prepared): a stop right after it leaves what a stop right before it leaves.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

extern "C" {
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;
struct pg_conn;
struct pg_result;
}

namespace {

// The exit code of a process stopped at its operation.
constexpr int UscitaFermata = 3;

std::atomic<long> Contate{0};
std::atomic<long> Fermata{0};
std::atomic<bool> SoloScritture{false};
void (*Richiamo)(const char* Operazione) = nullptr;
thread_local bool NelRichiamo = false;

template <typename F>
F Vera(const char* Nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, Nome));
}

std::string Breve(const char* Testo) {
    std::string s = Testo ? Testo : "";
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return s.size() > 120 ? s.substr(0, 120) : s;
}

// Whether the statement leaves nothing a later process finds: a read, a pragma that sets
// nothing, the start or the undoing of a transaction or of a savepoint (not a release, which
// commits where the savepoint began the transaction).
bool NullaResta(const char* Testo) {
    std::string t = Testo ? Testo : "";
    t.erase(0, std::min(t.size(), t.find_first_not_of(" \t\r\n(")));
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto Inizia = [&](const char* p) { return t.rfind(p, 0) == 0; };
    if (Inizia("pragma")) {
        // Those that read a table's or index's description name it after "=".
        const std::size_t Nome = t.find_first_not_of(' ', 6);
        for (const char* p : {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list"})
            if (Nome != std::string::npos && t.compare(Nome, std::string(p).size(), p) == 0)
                return true;
        return t.find('=') == std::string::npos;
    }
    for (const char* p : {"select", "begin", "start transaction", "savepoint", "rollback"})
        if (Inizia(p))
            return true;
    return false;
}

// The texts of the statements prepared, by connection and name: a prepared execution names only
// its statement.
std::mutex Preparati;
std::map<std::pair<const void*, std::string>, bool>& NullaRestaPreparato() {
    static std::map<std::pair<const void*, std::string>, bool> m;
    return m;
}
void Prepara(const void* Connessione, const char* Nome, const char* Testo) {
    const std::lock_guard<std::mutex> g(Preparati);
    NullaRestaPreparato()[{Connessione, Nome ? Nome : ""}] = NullaResta(Testo);
}
bool NullaRestaEseguendo(const void* Connessione, const char* Nome) {
    const std::lock_guard<std::mutex> g(Preparati);
    const auto i = NullaRestaPreparato().find({Connessione, Nome ? Nome : ""});
    return i != NullaRestaPreparato().end() && i->second;
}

// Counts one operation done, and stops the process when it is the chosen one.
void Fatta(const std::string& Operazione) {
    if (Fermata.load() <= 0 || NelRichiamo)
        return;
    if (++Contate < Fermata.load())
        return;
    NelRichiamo = true;
    std::printf("OPERAZIONE=%s\n", Breve(Operazione.c_str()).c_str());
    std::fflush(stdout);
    if (Richiamo)
        Richiamo(Operazione.c_str());
    std::_Exit(UscitaFermata);
}

// Runs the real function, counts it (unless, armed for writes only, Lettura says it leaves
// nothing), and gives back its result and errno untouched.
template <typename R, typename F>
R Conta(F Eseguita, const std::string& Operazione, bool Lettura = false) {
    const R r = Eseguita();
    const int e = errno;
    if (!Lettura || !SoloScritture.load())
        Fatta(Operazione);
    errno = e;
    return r;
}

__attribute__((constructor)) void Caricata() {
    unsetenv("LD_PRELOAD");
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void ZovFermataArma(long Operazione, void (*AllaFermata)(const char*)) {
    Richiamo = AllaFermata;
    Contate = 0;
    Fermata = Operazione;
}

__attribute__((visibility("default"))) void ZovFermataDisarma() {
    Fermata = 0;
}

__attribute__((visibility("default"))) void ZovFermataSoloScritture(bool Solo) {
    SoloScritture = Solo;
}

int rename(const char* a, const char* b) noexcept {
    static const auto f = Vera<int (*)(const char*, const char*)>("rename");
    return Conta<int>([&] { return f(a, b); }, std::string("rename ") + a + " -> " + b);
}
int renameat(int da, const char* a, int db, const char* b) noexcept {
    static const auto f = Vera<int (*)(int, const char*, int, const char*)>("renameat");
    return Conta<int>([&] { return f(da, a, db, b); }, std::string("renameat ") + a + " -> " + b);
}
int renameat2(int da, const char* a, int db, const char* b, unsigned int o) noexcept {
    static const auto f = Vera<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return Conta<int>([&] { return f(da, a, db, b, o); }, std::string("renameat2 ") + a + " -> " + b);
}
int link(const char* a, const char* b) noexcept {
    static const auto f = Vera<int (*)(const char*, const char*)>("link");
    return Conta<int>([&] { return f(a, b); }, std::string("link ") + a + " -> " + b);
}
int linkat(int da, const char* a, int db, const char* b, int o) noexcept {
    static const auto f = Vera<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Conta<int>([&] { return f(da, a, db, b, o); }, std::string("linkat ") + a + " -> " + b);
}
int unlink(const char* a) noexcept {
    static const auto f = Vera<int (*)(const char*)>("unlink");
    return Conta<int>([&] { return f(a); }, std::string("unlink ") + a);
}
int unlinkat(int d, const char* a, int o) noexcept {
    static const auto f = Vera<int (*)(int, const char*, int)>("unlinkat");
    return Conta<int>([&] { return f(d, a, o); }, std::string("unlinkat ") + a);
}

int sqlite3_step(sqlite3_stmt* s) {
    static const auto f = Vera<int (*)(sqlite3_stmt*)>("sqlite3_step");
    static const auto Sql = Vera<const char* (*)(sqlite3_stmt*)>("sqlite3_sql");
    return Conta<int>([&] { return f(s); }, std::string("sqlite3_step ") + Breve(Sql(s)), NullaResta(Sql(s)));
}
int sqlite3_exec(sqlite3* d, const char* q, int (*r)(void*, int, char**, char**), void* a, char** e) {
    static const auto f =
        Vera<int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**)>("sqlite3_exec");
    return Conta<int>([&] { return f(d, q, r, a, e); }, std::string("sqlite3_exec ") + Breve(q), NullaResta(q));
}
int sqlite3_backup_step(sqlite3_backup* b, int n) {
    static const auto f = Vera<int (*)(sqlite3_backup*, int)>("sqlite3_backup_step");
    return Conta<int>([&] { return f(b, n); }, "sqlite3_backup_step");
}

pg_result* PQexec(pg_conn* c, const char* q) {
    static const auto f = Vera<pg_result* (*)(pg_conn*, const char*)>("PQexec");
    return Conta<pg_result*>([&] { return f(c, q); }, std::string("PQexec ") + Breve(q), NullaResta(q));
}
pg_result* PQexecParams(pg_conn* c, const char* q, int n, const unsigned int* t, const char* const* v,
                        const int* l, const int* fo, int ro) {
    static const auto f = Vera<pg_result* (*)(pg_conn*, const char*, int, const unsigned int*, const char* const*,
                                              const int*, const int*, int)>("PQexecParams");
    return Conta<pg_result*>([&] { return f(c, q, n, t, v, l, fo, ro); }, std::string("PQexecParams ") + Breve(q),
                             NullaResta(q));
}
pg_result* PQexecPrepared(pg_conn* c, const char* s, int n, const char* const* v, const int* l, const int* fo,
                          int ro) {
    static const auto f =
        Vera<pg_result* (*)(pg_conn*, const char*, int, const char* const*, const int*, const int*, int)>(
            "PQexecPrepared");
    return Conta<pg_result*>([&] { return f(c, s, n, v, l, fo, ro); }, std::string("PQexecPrepared ") + Breve(s),
                             NullaRestaEseguendo(c, s));
}
pg_result* PQprepare(pg_conn* c, const char* s, const char* q, int n, const unsigned int* t) {
    static const auto f =
        Vera<pg_result* (*)(pg_conn*, const char*, const char*, int, const unsigned int*)>("PQprepare");
    Prepara(c, s, q);
    return Conta<pg_result*>([&] { return f(c, s, q, n, t); }, std::string("PQprepare ") + Breve(q), true);
}
int PQsendQuery(pg_conn* c, const char* q) {
    static const auto f = Vera<int (*)(pg_conn*, const char*)>("PQsendQuery");
    return Conta<int>([&] { return f(c, q); }, std::string("PQsendQuery ") + Breve(q), NullaResta(q));
}
int PQsendQueryParams(pg_conn* c, const char* q, int n, const unsigned int* t, const char* const* v,
                      const int* l, const int* fo, int ro) {
    static const auto f = Vera<int (*)(pg_conn*, const char*, int, const unsigned int*, const char* const*,
                                       const int*, const int*, int)>("PQsendQueryParams");
    return Conta<int>([&] { return f(c, q, n, t, v, l, fo, ro); }, std::string("PQsendQueryParams ") + Breve(q),
                      NullaResta(q));
}
int PQsendQueryPrepared(pg_conn* c, const char* s, int n, const char* const* v, const int* l, const int* fo,
                        int ro) {
    static const auto f = Vera<int (*)(pg_conn*, const char*, int, const char* const*, const int*, const int*, int)>(
        "PQsendQueryPrepared");
    return Conta<int>([&] { return f(c, s, n, v, l, fo, ro); }, std::string("PQsendQueryPrepared ") + Breve(s),
                      NullaRestaEseguendo(c, s));
}
int PQsendPrepare(pg_conn* c, const char* s, const char* q, int n, const unsigned int* t) {
    static const auto f = Vera<int (*)(pg_conn*, const char*, const char*, int, const unsigned int*)>("PQsendPrepare");
    Prepara(c, s, q);
    return Conta<int>([&] { return f(c, s, q, n, t); }, std::string("PQsendPrepare ") + Breve(q), true);
}

} // extern "C"
