#include "HttpPost.h"

#include <QEventLoop>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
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

// What the worker thread and the waiting GUI thread share for one post.
struct Transfer
{
    std::atomic<bool> abort{false};
    Clock::time_point lastData;
    curl_off_t lastUp = 0, lastDown = 0;
    bool connected = false;
    bool sent = false;
    QString error;
};

size_t OnData(char *, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->lastData = Clock::now();
    return size * count; // the reply's body is not needed
}

int OnProgress(void *user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto *t = static_cast<Transfer *>(user);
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
    auto *t = static_cast<Transfer *>(user);
    t->connected = true;
    t->lastData = Clock::now();
    return CURL_PREREQFUNC_OK;
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The transfer itself, on the worker thread: the easy handle driven by a multi handle, so
// the abort flag and the reply time-out are looked at every few milliseconds.
void Run(const QByteArray &url, const QByteArray &body, const QString &where, const Timeouts &limits, Transfer &t)
{
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    if (!easy || !multi) {
        t.error = QStringLiteral("The HTTP client could not be created.");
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
            t.error = QStringLiteral("The post to %1 was broken off: the program is stopping.").arg(where);
            break;
        }
        // The connect time-out is the library's; the reply's silence is measured from the
        // moment the connection stands.
        if (t.connected && Clock::now() - t.lastData > silence) {
            t.error = QStringLiteral("The main computer %1 sent no reply for %2 ms.").arg(where).arg(limits.replyMs);
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }

    if (t.error.isEmpty()) {
        CURLcode code = CURLE_OK;
        int queued = 0;
        bool finished = false;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                finished = true;
            }
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const QString detail = QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(code));
        if (!finished)
            t.error = QStringLiteral("The post to %1 failed inside the HTTP client.").arg(where);
        else if (code == CURLE_GOT_NOTHING)
            t.error = QStringLiteral("The main computer %1 closed the connection without a reply.").arg(where);
        else if (code == CURLE_PARTIAL_FILE)
            t.error = QStringLiteral("The reply of the main computer %1 was cut off.").arg(where);
        else if (code != CURLE_OK && !t.connected)
            t.error = QStringLiteral("No connection could be made to the main computer %1: %2").arg(where, detail);
        else if (code != CURLE_OK)
            t.error = QStringLiteral("The post to %1 failed: %2").arg(where, detail);
        else if (status != 200)
            t.error = QStringLiteral("The main computer %1 answered with status %2.").arg(where).arg(status);
        else
            t.sent = true;
    }

    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
}

} // namespace

bool Post(const QString &typedHost, quint16 port, const QByteArray &body, QString *error)
{
    QString host;
    if (!CheckHost(typedHost, host, error))
        return false;
    if (port == 0) {
        setError(error, QStringLiteral("Port 0 cannot be posted to."));
        return false;
    }
    if (g_inFlight) {
        setError(error, QStringLiteral("Another post is still waiting for its reply."));
        return false;
    }
    GlobalInit();

    const QString where = host + QLatin1Char(':') + QString::number(port);
    const QByteArray url = (QStringLiteral("http://") + where + QLatin1Char('/')).toUtf8();
    const Timeouts limits = g_timeouts;
    Transfer t;
    QEventLoop loop;
    g_inFlight = true;
    std::thread worker([&] {
        Run(url, body, where, limits, t);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns when the worker is done, or at once when the program is leaving its event
    // loops; the worker is then told to stop, and is waited for in either case.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    t.abort = true;
    worker.join();
    g_inFlight = false;

    if (!t.sent)
        setError(error, t.error);
    else if (error)
        error->clear();
    return t.sent;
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
