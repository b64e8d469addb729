// The PostgreSQL and ODBC client libraries are opened the first time one of
// their functions is called, not when the program starts. Linked directly,
// libpq alone brings some twenty libraries (TLS, Kerberos, LDAP) that the
// dynamic loader maps and binds at every start, which made a one-line
// quarlo-cli job on a SQLite alias take several times as long as the job.
// Each function below has the library's own name and signature and hands
// the call to the library's function; Qt's database drivers load the same
// libraries for a connection of their kind, so by the time a connection
// exists the library is there already.

#include "DbError.h"
#include "session/SessionState.h"
#include "lang/Messages.h"
#include "lang/LangUnit.h"

#include <QString>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace {

// Tries each name of the null-terminated list in order, so the versioned soname is preferred and
// the bare .so is only a fallback. Returns nullptr when none loads. RTLD_NOW binds all of the
// library's symbols at once. RTLD_GLOBAL makes its symbols available to libraries loaded
// afterwards.
void* openLibrary(const char* const* names)
{
    for (const char* const* n = names; *n; ++n)
        if (void* h = dlopen(*n, RTLD_NOW | RTLD_GLOBAL))
            return h;
    return nullptr;
}

// The function-local static is initialised once, and thread-safely since C++11, so the library is
// opened on the first call only. A failed open is kept as nullptr and is not tried again during
// the run.
void* libpq()
{
    static const char* const names[] = {"libpq.so.5", "libpq.so", nullptr};
    static void* const handle = openLibrary(names);
    return handle;
}

// Follows the same pattern for the ODBC driver manager. A missing library stays nullptr for the
// rest of the run, and every ODBC call then fails in resolve.
void* libodbc()
{
    static const char* const names[] = {"libodbc.so.2", "libodbc.so", nullptr};
    static void* const handle = openLibrary(names);
    return handle;
}

// Looks up one symbol. With no library, or no such symbol, it throws DbError naming the library,
// the function, and dlerror's text when there is one, otherwise a not-installed message. dlerror
// is read immediately because it holds only the most recent failure and clears itself once read.
template <typename F>
F resolve(void* library, const char* libraryName, const char* name)
{
    void* f = library ? dlsym(library, name) : nullptr;
    if (!f) {
        const char* why = dlerror();
        throw DbError(FormatMsg(Msg(Msgs::ClientLibraryUnusable),
                                {QString::fromLatin1(libraryName), QString::fromLatin1(name),
                                 why ? QString::fromLocal8Bit(why) : Msg(Msgs::NotInstalled)}));
    }
    return reinterpret_cast<F>(f);
}

}

// Each expansion defines an extern "C" function with the library's name and signature, so the
// program's calls to that name link against it. The real function is looked up once per wrapper,
// on its first call, through the static. If resolve throws, the static stays uninitialised and the
// next call tries again. The message always names the versioned library, whichever name was
// loaded.
#define QUARLO_PQ(ret, name, params, args)                                                   \
    extern "C" ret name params                                                               \
    {                                                                                        \
        static const auto real_ = resolve<ret(*) params>(libpq(), "libpq.so.5", #name);          \
        return real_ args;                                                                     \
    }
// Does the same for ODBC functions. SQL_API is kept on both the wrapper and the pointer type, so
// the calling convention matches the declarations in sql.h.
#define QUARLO_ODBC(name, params, args)                                                      \
    extern "C" SQLRETURN SQL_API name params                                                 \
    {                                                                                        \
        static const auto real_ = resolve<SQLRETURN(SQL_API*) params>(libodbc(), "libodbc.so.2", #name); \
        return real_ args;                                                                     \
    }

// Each line gives the return type, the name, the parameter list and the arguments passed on in the
// same order. A mismatch with libpq-fe.h or sql.h would fail to compile against those
// declarations, which keeps the forwarded signatures exact.
QUARLO_PQ(ConnStatusType, PQstatus, (const PGconn* c), (c))
QUARLO_PQ(PGTransactionStatusType, PQtransactionStatus, (const PGconn* c), (c))
QUARLO_PQ(char*, PQerrorMessage, (const PGconn* c), (c))
QUARLO_PQ(PGresult*, PQprepare, (PGconn* c, const char* n, const char* q, int np, const Oid* t), (c, n, q, np, t))
QUARLO_PQ(int, PQsendQuery, (PGconn* c, const char* q), (c, q))
QUARLO_PQ(int, PQsendQueryParams,
          (PGconn* c, const char* q, int np, const Oid* t, const char* const* v, const int* l, const int* f, int rf),
          (c, q, np, t, v, l, f, rf))
QUARLO_PQ(int, PQsendQueryPrepared,
          (PGconn* c, const char* n, int np, const char* const* v, const int* l, const int* f, int rf),
          (c, n, np, v, l, f, rf))
QUARLO_PQ(PGresult*, PQgetResult, (PGconn* c), (c))
QUARLO_PQ(int, PQisBusy, (PGconn* c), (c))
QUARLO_PQ(int, PQconsumeInput, (PGconn* c), (c))
QUARLO_PQ(int, PQsocket, (const PGconn* c), (c))
QUARLO_PQ(PGcancel*, PQgetCancel, (PGconn* c), (c))
QUARLO_PQ(int, PQcancel, (PGcancel* c, char* e, int n), (c, e, n))
QUARLO_PQ(void, PQfreeCancel, (PGcancel* c), (c))
QUARLO_PQ(int, PQenterPipelineMode, (PGconn* c), (c))
QUARLO_PQ(int, PQexitPipelineMode, (PGconn* c), (c))
QUARLO_PQ(int, PQpipelineSync, (PGconn* c), (c))
QUARLO_PQ(int, PQserverVersion, (const PGconn* c), (c))
QUARLO_PQ(int, PQputCopyData, (PGconn* c, const char* b, int n), (c, b, n))
QUARLO_PQ(int, PQputCopyEnd, (PGconn* c, const char* e), (c, e))
QUARLO_PQ(int, PQsetnonblocking, (PGconn* c, int a), (c, a))
QUARLO_PQ(int, PQflush, (PGconn* c), (c))
QUARLO_PQ(ExecStatusType, PQresultStatus, (const PGresult* r), (r))
QUARLO_PQ(char*, PQresultErrorMessage, (const PGresult* r), (r))
QUARLO_PQ(char*, PQresultErrorField, (const PGresult* r, int code), (r, code))
QUARLO_PQ(int, PQntuples, (const PGresult* r), (r))
QUARLO_PQ(int, PQnfields, (const PGresult* r), (r))
QUARLO_PQ(char*, PQfname, (const PGresult* r, int i), (r, i))
QUARLO_PQ(Oid, PQftype, (const PGresult* r, int i), (r, i))
QUARLO_PQ(int, PQfmod, (const PGresult* r, int i), (r, i))
QUARLO_PQ(int, PQfformat, (const PGresult* r, int i), (r, i))
QUARLO_PQ(char*, PQgetvalue, (const PGresult* r, int t, int i), (r, t, i))
QUARLO_PQ(int, PQgetlength, (const PGresult* r, int t, int i), (r, t, i))
QUARLO_PQ(int, PQgetisnull, (const PGresult* r, int t, int i), (r, t, i))
QUARLO_PQ(void, PQclear, (PGresult* r), (r))
QUARLO_PQ(void, PQfreemem, (void* p), (p))
QUARLO_PQ(unsigned char*, PQunescapeBytea, (const unsigned char* s, size_t* n), (s, n))

QUARLO_ODBC(SQLAllocHandle, (SQLSMALLINT type, SQLHANDLE in, SQLHANDLE* out), (type, in, out))
QUARLO_ODBC(SQLFreeHandle, (SQLSMALLINT type, SQLHANDLE h), (type, h))
QUARLO_ODBC(SQLSetEnvAttr, (SQLHENV e, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n), (e, a, v, n))
QUARLO_ODBC(SQLGetConnectAttr, (SQLHDBC c, SQLINTEGER a, SQLPOINTER v, SQLINTEGER n, SQLINTEGER* l),
            (c, a, v, n, l))
QUARLO_ODBC(SQLGetInfo, (SQLHDBC c, SQLUSMALLINT t, SQLPOINTER v, SQLSMALLINT n, SQLSMALLINT* l), (c, t, v, n, l))
QUARLO_ODBC(SQLDataSources,
            (SQLHENV e, SQLUSMALLINT d, SQLCHAR* s, SQLSMALLINT n1, SQLSMALLINT* l1, SQLCHAR* ds, SQLSMALLINT n2,
             SQLSMALLINT* l2),
            (e, d, s, n1, l1, ds, n2, l2))
QUARLO_ODBC(SQLCancel, (SQLHSTMT s), (s))
QUARLO_ODBC(SQLFetch, (SQLHSTMT s), (s))
QUARLO_ODBC(SQLNumResultCols, (SQLHSTMT s, SQLSMALLINT* n), (s, n))
QUARLO_ODBC(SQLColAttribute,
            (SQLHSTMT s, SQLUSMALLINT c, SQLUSMALLINT f, SQLPOINTER v, SQLSMALLINT n, SQLSMALLINT* l, SQLLEN* num),
            (s, c, f, v, n, l, num))
QUARLO_ODBC(SQLGetData, (SQLHSTMT s, SQLUSMALLINT c, SQLSMALLINT t, SQLPOINTER v, SQLLEN n, SQLLEN* l),
            (s, c, t, v, n, l))
QUARLO_ODBC(SQLTablesW,
            (SQLHSTMT s, SQLWCHAR* c, SQLSMALLINT nc, SQLWCHAR* sc, SQLSMALLINT ns, SQLWCHAR* t, SQLSMALLINT nt,
             SQLWCHAR* ty, SQLSMALLINT nty),
            (s, c, nc, sc, ns, t, nt, ty, nty))
QUARLO_ODBC(SQLPrimaryKeysW,
            (SQLHSTMT s, SQLWCHAR* c, SQLSMALLINT nc, SQLWCHAR* sc, SQLSMALLINT ns, SQLWCHAR* t, SQLSMALLINT nt),
            (s, c, nc, sc, ns, t, nt))
QUARLO_ODBC(SQLSpecialColumnsW,
            (SQLHSTMT s, SQLUSMALLINT k, SQLWCHAR* c, SQLSMALLINT nc, SQLWCHAR* sc, SQLSMALLINT ns, SQLWCHAR* t,
             SQLSMALLINT nt, SQLUSMALLINT scope, SQLUSMALLINT nullable),
            (s, k, c, nc, sc, ns, t, nt, scope, nullable))
