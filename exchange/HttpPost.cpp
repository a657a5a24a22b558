#include "HttpPost.h"

#include "Notices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace HttpPost {

namespace {

using Clock = std::chrono::steady_clock;

Timeouts g_timeouts;

// Set by a nested call: a post is already waiting on this thread.
bool g_inFlight = false;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// How a post ended. The worker thread records only this; the text is made on the GUI thread,
// which alone reads the interface language.
enum class Outcome {
    Running,
    Sent,
    ClientFailed,   // the HTTP client could not be made
    Stopped,        // broken off by the program
    NoReply,        // the reply kept silent too long
    ClosedWithoutReply,
    CutOff,
    NoConnection,   // detail: the client's code
    Failed,         // detail: the client's code
    Status,         // any status but 200
};

} // namespace

// What the worker thread and the GUI thread share for one post.
struct Transfer::State
{
    std::atomic<bool> abort{false};
    std::atomic<bool> done{false};
    Clock::time_point lastData;
    curl_off_t lastUp = 0, lastDown = 0;
    bool connected = false;
    // Written by the worker before `done`, read after it.
    Outcome outcome = Outcome::Running;
    int curlCode = 0;
    QString curlText;
    long status = 0;
    QString where;
    int replyMs = 0;
    std::thread worker;
    // Read and written on the GUI thread only: false once the Transfer object is gone, so
    // that its `finished` call is dropped.
    bool alive = true;
};

namespace {

using State = Transfer::State;

size_t OnData(char *, size_t size, size_t count, void *user)
{
    static_cast<State *>(user)->lastData = Clock::now();
    return size * count; // the reply's body is not needed
}

int OnProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *t = static_cast<State *>(user);
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastData = Clock::now();
    }
    return 0;
}

// Called once the connection stands, right before the request goes out.
int OnConnected(void *user, char *, char *, int, int)
{
    auto *t = static_cast<State *>(user);
    t->connected = true;
    t->lastData = Clock::now();
    return CURL_PREREQFUNC_OK;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Why the client could not reach or finish with the main computer, in the user's words for
// the common cases; the client's own (English) text only for the rare others.
QString ClientDetail(int code, const QString &clientText)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT: return Notices::Text("NetRefused");
    case CURLE_OPERATION_TIMEDOUT: return Notices::Text("NetTimedOut");
    case CURLE_COULDNT_RESOLVE_HOST: return Notices::Text("NetUnknownHost");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return Notices::Text("NetBroken");
    default: return clientText;
    }
}

// A time as people read it: seconds, with a decimal part only when there is one.
QString Seconds(int ms)
{
    return QLocale().toString(ms / 1000.0, 'g', 6);
}

QString ErrorText(const State &s)
{
    switch (s.outcome) {
    case Outcome::Running:
    case Outcome::Sent: return QString();
    case Outcome::ClientFailed: return Notices::Text("PostClientFailed");
    case Outcome::Stopped: return Notices::Text("PostStopped").arg(s.where);
    case Outcome::NoReply: return Notices::Text("PostNoReply").arg(s.where, Seconds(s.replyMs));
    case Outcome::ClosedWithoutReply: return Notices::Text("PostClosed").arg(s.where);
    case Outcome::CutOff: return Notices::Text("PostCutOff").arg(s.where);
    case Outcome::NoConnection: return Notices::Text("PostNoConnection").arg(s.where, ClientDetail(s.curlCode, s.curlText));
    case Outcome::Failed: return Notices::Text("PostFailed").arg(s.where, ClientDetail(s.curlCode, s.curlText));
    case Outcome::Status: return Notices::Text("PostStatus").arg(s.where).arg(s.status);
    }
    return QString();
}

// The transfer itself, on the worker thread: the easy handle driven by a multi handle, so
// the abort flag and the reply time-out are looked at every few milliseconds.
void Run(const QByteArray &url, const QByteArray &body, const Timeouts &limits, State &t)
{
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!easy || !multi) {
        t.outcome = Outcome::ClientFailed;
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist *headers = nullptr;
    for (const char *h : {"Keep-Alive: 300", "Connection: keep-alive", "Content-Type: text/html", "Accept:", "Expect:"})
        headers = curl_slist_append(headers, h);

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; Synapse)");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectMs));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnData);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
    curl_multi_add_handle(multi, easy);

    const auto silence = std::chrono::milliseconds(limits.replyMs);
    t.lastData = Clock::now();
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (!running)
            break;
        if (t.abort) {
            t.outcome = Outcome::Stopped;
            break;
        }
        // The connect time-out is the library's; the reply's silence is measured from the
        // moment the connection stands.
        if (t.connected && Clock::now() - t.lastData > silence) {
            t.outcome = Outcome::NoReply;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }

    if (t.outcome == Outcome::Running) {
        CURLcode code = CURLE_OK;
        int queued = 0;
        bool finished = false;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                finished = true;
            }
        }
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t.status);
        t.curlCode = int(code);
        t.curlText = QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(code));
        if (!finished)
            t.outcome = Outcome::ClientFailed;
        else if (code == CURLE_GOT_NOTHING)
            t.outcome = Outcome::ClosedWithoutReply;
        else if (code == CURLE_PARTIAL_FILE)
            t.outcome = Outcome::CutOff;
        else if (code != CURLE_OK && !t.connected)
            t.outcome = Outcome::NoConnection;
        else if (code != CURLE_OK)
            t.outcome = Outcome::Failed;
        else if (t.status != 200)
            t.outcome = Outcome::Status;
        else
            t.outcome = Outcome::Sent;
    }

    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
}


// The background posts, in the order they were started (GUI thread only).
std::list<std::unique_ptr<Transfer>> g_background;

} // namespace

std::unique_ptr<Transfer> Transfer::Start(const QString &typedHost, quint16 port, const QByteArray &body,
                                          QString *error, std::function<void()> finished)
{
    QString host;
    if (!CheckHost(typedHost, host, error))
        return nullptr;
    if (port == 0) {
        setError(error, Notices::Text("PostPortZero"));
        return nullptr;
    }
    GlobalInit();

    std::unique_ptr<Transfer> transfer(new Transfer);
    auto state = std::make_shared<State>();
    transfer->m_state = state;
    state->where = host + QLatin1Char(':') + QString::number(port);
    const QByteArray url = (QStringLiteral("http://") + state->where + QLatin1Char('/')).toUtf8();
    const Timeouts limits = g_timeouts;
    state->replyMs = limits.replyMs;
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    state->worker = std::thread([state, url, body, limits, app, finished = std::move(finished)] {
        Run(url, body, limits, *state);
        state->done = true;
        // The state is shared with this call, so it is still there when the call runs; the
        // Transfer may not be, which `alive` tells.
        if (finished && app)
            QMetaObject::invokeMethod(app.data(), [state, finished] {
                if (state->alive)
                    finished();
            }, Qt::QueuedConnection);
    });
    setError(error, QString());
    return transfer;
}

Transfer::~Transfer()
{
    m_state->alive = false;
    Abort();
    Wait();
}

bool Transfer::IsFinished() const
{
    return m_state->done;
}

void Transfer::Abort()
{
    m_state->abort = true;
}

void Transfer::Wait()
{
    if (m_state->worker.joinable())
        m_state->worker.join();
}

bool Transfer::Sent() const
{
    return m_state->done && m_state->outcome == Outcome::Sent;
}

QString Transfer::Error() const
{
    return m_state->done ? ErrorText(*m_state) : QString();
}

bool Post(const QString &typedHost, quint16 port, const QByteArray &body, QString *error)
{
    if (g_inFlight) {
        QString host;
        if (CheckHost(typedHost, host, error))
            setError(error, Notices::Text("PostBusy"));
        return false;
    }
    QEventLoop loop;
    std::unique_ptr<Transfer> t = Transfer::Start(typedHost, port, body, error, [&loop] { loop.quit(); });
    if (!t)
        return false;
    g_inFlight = true;
    // Returns when the worker is done, or at once when the program is leaving its event
    // loops; the worker is then told to stop, and is waited for in either case.
    if (!t->IsFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    t->Abort();
    t->Wait();
    g_inFlight = false;

    if (!t->Sent())
        setError(error, t->Error());
    else if (error)
        error->clear();
    return t->Sent();
}

bool PostInBackground(const QString &typedHost, quint16 port, const QByteArray &body, QString *error)
{
    // The finished post takes itself off the list; its worker has ended by then, so
    // destroying it does not wait.
    auto self = std::make_shared<const Transfer *>(nullptr);
    std::unique_ptr<Transfer> t = Transfer::Start(typedHost, port, body, error, [self] {
        g_background.remove_if([&](const std::unique_ptr<Transfer> &p) { return p.get() == *self; });
    });
    if (!t)
        return false;
    *self = t.get();
    g_background.push_back(std::move(t));
    return true;
}

int BackgroundPosts()
{
    return int(g_background.size());
}

void FinishBackgroundPosts(int graceMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(graceMs);
    for (const auto &t : g_background)
        while (!t->IsFinished() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Destroying a transfer breaks it off and joins its worker; its `finished` call, still
    // queued, is then dropped.
    g_background.clear();
}

Timeouts timeouts()
{
    return g_timeouts;
}

void setTimeouts(const Timeouts &t)
{
    g_timeouts = t;
}

} // namespace HttpPost
