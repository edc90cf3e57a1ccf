// The lobby connection: the WebSocket over WinHTTP, the receive thread, the send queue and its
// thread, the reconnection after a break and the disconnect.
//
// WinHTTP runs in its asynchronous mode: closing a handle cancels what waits on it at once
// (a synchronous receive stays blocked), which the keep-alive's reconnection and the
// disconnect rely on. Every connection has a generation and a stop event: a thread that comes
// back late from a blocking step finds its generation gone, closes only what it opened and
// ends, so it never touches the next connection.
//
// Locks: the lobby lock (the state) may take the queue lock; the send thread never holds the
// queue lock while it takes the connection lock.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <mstcpip.h>
#include <winhttp.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "online/netset.h"
#include "base/cfg.h"
#include "base/log.h"

// The socket control that keeps ICMP port-unreachable answers from ending a UDP read; the
// build's headers do not name it.
constexpr DWORD UDP_CONNRESET_CONTROL = _WSAIOW(IOC_VENDOR, 12);

namespace {

enum : uint32_t {
    RECEIVE_MAX = 65535,       // collected bytes of one message
    SEND_BUFFER = 16448,       // formatting buffer: messages up to 16,447 bytes
    QUEUE_BYTES_MAX = 1048576, // waiting to be sent
    HELLO_SIZE = 400,
    // The ring for messages repeated after a reconnection: eight texts of at most 199 bytes and a
    // terminator, each repeated while it is younger than 60 s.
    RESEND_SLOTS = 8,
    RESEND_TEXT = 200,
    RESEND_AGE_MS = 60000,
    GIVE_UP_MS = 120000,
    HANDSHAKE_MS = 5000,   // the upgrade's answer
    SEND_WAIT_MS = 10000,  // one message's send before the connection counts as stuck
    THREAD_WAIT_MS = 3000, // the disconnect's wait for each thread
};

// One WebSocket attempt's link with WinHTTP's callback: the events the thread waits on and the
// buffers WinHTTP reads and writes. It lives until its owner let go of it and every handle that
// carries it was closed (WinHTTP's handle-closing notice), so a late completion never writes
// into freed memory.
struct Link {
    // One for the attempt that made the link, one for each WinHTTP handle that carries it, and one
    // for a send or a disconnect while it uses the link.
    LONG refs;
    HANDLE step_done;  // send-request and headers completions (auto-reset)
    HANDLE read_done;  // receive completions
    HANDLE write_done; // send and shutdown completions
    // The callback writes the errors and the read's size and type before it sets the matching
    // event, and the waiting thread reads them after its wait. That order is what hands them from
    // one thread to the other.
    DWORD step_error;
    DWORD read_error, read_bytes;
    int read_type;
    DWORD write_error;
    HINTERNET socket; // set once the upgrade gave it
    // One byte more than WinHTTP is ever given, for a terminator behind the longest text.
    uint8_t receive[RECEIVE_MAX + 1];
    char send[SEND_BUFFER];
};

LONG links_alive;

// The caller owns the one reference it returns with. calloc leaves the errors and the socket zero,
// and null comes back when there is no memory. The events reset themselves, so a completion wakes
// one wait and does not linger for the next.
Link* link_new(void) {
    Link* link = static_cast<Link*>(calloc(1, sizeof(Link)));
    if (!link) return nullptr;
    link->refs = 1;
    link->step_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    link->read_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    link->write_done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    InterlockedIncrement(&links_alive);
    return link;
}

void link_ref(Link* link) {
    InterlockedIncrement(&link->refs);
}

// The last release wipes both buffers whole, since the hello with its password or token passes
// through send. A caller must not touch the link after its own release.
void link_release(Link* link) {
    if (InterlockedDecrement(&link->refs) != 0) return;
    lobby_wipe(link->receive, sizeof link->receive, "received text");
    lobby_wipe(link->send, sizeof link->send, "sent text");
    CloseHandle(link->step_done);
    CloseHandle(link->read_done);
    CloseHandle(link->write_done);
    free(link);
    InterlockedDecrement(&links_alive);
}

// Runs on WinHTTP's threads, so it just stores results and sets events; the connection's threads
// do the work. Handles without a link come with a null context and are passed over.
void CALLBACK winhttp_callback(HINTERNET handle, DWORD_PTR context, DWORD status, void* info, DWORD) {
    Link* link = reinterpret_cast<Link*>(context);
    if (!link) return;
    switch (status) {
    // Both steps share one event, because open_socket waits for the first before it starts the
    // second.
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        link->step_error = 0;
        SetEvent(link->step_done);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
        const WINHTTP_WEB_SOCKET_STATUS* s = static_cast<const WINHTTP_WEB_SOCKET_STATUS*>(info);
        link->read_bytes = s->dwBytesTransferred;
        link->read_type = int(s->eBufferType);
        link->read_error = 0;
        SetEvent(link->read_done);
        break;
    }
    case WINHTTP_CALLBACK_STATUS_WRITE_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_SHUTDOWN_COMPLETE:
        link->write_error = 0;
        SetEvent(link->write_done);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        // The handle decides how info is read: errors on the WebSocket come with the larger
        // WebSocket result, errors on the request with the plain one. Before the upgrade
        // link->socket is null, so the second branch is taken.
        if (handle && handle == __atomic_load_n(&link->socket, __ATOMIC_ACQUIRE)) {
            const WINHTTP_WEB_SOCKET_ASYNC_RESULT* r =
                static_cast<const WINHTTP_WEB_SOCKET_ASYNC_RESULT*>(info);
            // A zero error is replaced, because the waiting threads take zero for success.
            const DWORD error =
                r->AsyncResult.dwError ? r->AsyncResult.dwError : ERROR_WINHTTP_OPERATION_CANCELLED;
            // A failed receive wakes the receive thread; a failed send, shutdown or close goes to
            // whoever waits for a write.
            if (r->Operation == WINHTTP_WEB_SOCKET_RECEIVE_OPERATION) {
                link->read_error = error;
                SetEvent(link->read_done);
            } else {
                link->write_error = error;
                SetEvent(link->write_done);
            }
        } else {
            const WINHTTP_ASYNC_RESULT* r = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            link->step_error = r->dwError ? r->dwError : ERROR_WINHTTP_OPERATION_CANCELLED;
            SetEvent(link->step_done);
        }
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        // Gives back the reference counted for this handle. The closing notice is the last one a
        // handle sends, so its callbacks do not use the link afterwards.
        link_release(link);
        break;
    default:
        break;
    }
}

// A connection: its generation, stop event and UDP socket, shared by the disconnect and the
// connection's two threads; the last of them to let go closes what is left.
struct Run {
    LONG refs;
    uint32_t generation;
    // A manual-reset event: once set it stays set, so both threads and each later wait see the
    // stop.
    HANDLE stop;
    SOCKET udp;
};

// Closes the UDP socket and the stop event with the last reference, so a thread that outlasts the
// disconnect's wait still has valid handles.
void run_release(Run* run) {
    if (InterlockedDecrement(&run->refs) != 0) return;
    if (run->udp != INVALID_SOCKET) closesocket(run->udp);
    CloseHandle(run->stop);
    free(run);
}

// ---- connection globals
SRWLOCK connection_lock = SRWLOCK_INIT;
HINTERNET held_session, held_connect, held_socket; // under the connection lock
// Stays set when just the socket was closed by a stuck send or by lobby_connection_close_socket;
// close_published recognises its own attempt by it.
Link* held_link;                                   // the published socket's link

// Null while there is no connection, which makes lobby_disconnect return at once.
Run* run;                          // main thread: the current connection
HANDLE receive_thread, udp_thread; // main thread
// Raised by each lobby_connect that gets as far as its Run, so the first connection is 1. In
// send_formatted 0 stands for a message tied to no connection.
uint32_t generation;               // atomic
// While set, lobby_generation_current refuses even the newest generation. The next lobby_connect
// clears it before it starts its threads.
int32_t stopping;                  // atomic: a disconnect is under way
int32_t no_reconnect;              // atomic
// Without it a broken connection is not made again: a lobby that never welcomed the player gets no
// further tries.
int32_t welcomed;                  // atomic
// The lobby clock's time when the reconnection began; lobby_connection_welcomed hands it out and
// sets it back to 0.
uint64_t reconnect_tick;           // atomic, 0 none
uint64_t last_received;            // atomic
LONG threads_running;

char user_name[LOBBY_NAME_SIZE];
// Filled by a hello function, then copied and wiped by the receive thread. lobby_connect wipes it
// itself when it gives up before starting that thread.
char pending_hello[HELLO_SIZE];
// Filled for the made-up test player. A reconnection signs in with it when there is no session
// token, and the other hellos empty it.
char test_name[64];

// ---- the send queue
struct Node {
    Node* next;
    size_t length;
    char text[1];
};

// The lock guards the list, the ring and write_index; the two counters are atomic and read without
// it. waiting_count falls when a node is freed, after its send, so it still includes the message
// on its way. The disconnect's wait relies on that.
struct Queue {
    SRWLOCK lock;
    Node* head;
    Node* tail;
    HANDLE event;
    HANDLE thread;
    int32_t started;
    int64_t waiting_count, waiting_bytes; // atomic
    // The first dropped message sets it and writes a log line; later ones are dropped without a
    // line.
    int32_t drop_logged;
    struct Slot {
        uint32_t tick;
        char text[RESEND_TEXT];
    } ring[RESEND_SLOTS];
    // The slot written next, which is also the oldest one once the ring is full.
    int write_index;
} queue = {SRWLOCK_INIT, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, {}, 0};

// One for each thread, so messages can be formatted at the same time without a lock.
thread_local char send_buffer[SEND_BUFFER];

int lobby_is_local_host(const char* host) {
    return strcmp(host, "127.0.0.1") == 0 || _stricmp(host, "localhost") == 0;
}

// Takes the node out of both counters, so a node may come here just once and must already be off
// the list.
void free_node(Node* node) {
    lobby_wipe(node->text, node->length + 1, "queue node");
    __atomic_sub_fetch(&queue.waiting_count, 1, __ATOMIC_RELAXED);
    __atomic_sub_fetch(&queue.waiting_bytes, int64_t(node->length), __ATOMIC_RELAXED);
    free(node);
}

void wipe_pending_hello(void) {
    lobby_wipe(pending_hello, sizeof pending_hello, "pending hello");
}

int is_resent_kind(const char* text) {
    // The tab belongs to the match, so a longer word that begins like one of these is not taken
    // for it.
    static const char* const KINDS[] = {"result\t", "match_done\t", "decided\t", "abandon\t"};
    for (const char* kind : KINDS)
        if (strncmp(text, kind, strlen(kind)) == 0) return 1;
    return 0;
}

// Sends one queued text on the published WebSocket; it is lost when there is none.
void send_on_socket(const char* text, size_t length) {
    // The send starts under the lock, so that no other thread can close the socket between the
    // look and the call. The wait for its completion comes after the release, or a stuck line
    // would block the disconnect.
    AcquireSRWLockExclusive(&connection_lock);
    HINTERNET socket = held_socket;
    Link* link = held_link;
    DWORD result = ERROR_INVALID_HANDLE;
    if (socket && link) {
        // Keeps the buffer and the event alive through the wait, even when the receive thread lets
        // go of the link meanwhile.
        link_ref(link);
        memcpy(link->send, text, length);
        result = WinHttpWebSocketSend(socket, WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE, link->send,
                                      DWORD(length));
    }
    ReleaseSRWLockExclusive(&connection_lock);
    if (!socket || !link) return;
    if (result == NO_ERROR && WaitForSingleObject(link->write_done, SEND_WAIT_MS) != WAIT_OBJECT_0) {
        // A send that never completes means the line is stuck: the receive thread sees the
        // socket go and makes the connection again.
        log_line("online: a message to the lobby not sent in %u ms: its connection closed", SEND_WAIT_MS);
        AcquireSRWLockExclusive(&connection_lock);
        // Closed here just when it is still the published one. Otherwise another thread has taken
        // it, and closing the handle twice would hit whatever has its value by then.
        if (held_socket == socket) {
            WinHttpCloseHandle(socket);
            held_socket = nullptr;
        }
        ReleaseSRWLockExclusive(&connection_lock);
        // The close cancels the send; its notice is awaited for up to 2 s, so that WinHTTP is done
        // with the buffer before it is wiped.
        WaitForSingleObject(link->write_done, 2000);
    }
    lobby_wipe(link->send, length, "sent text");
    link_release(link);
}

// The one thread that takes nodes from the queue to send them, which keeps the order of queueing.
// Several SetEvent calls may wake it a single time, so the inner loop empties the queue before it
// waits again.
DWORD WINAPI send_thread(void*) {
    for (;;) {
        // While a test holds the queue, it looks again every 10 ms.
        WaitForSingleObject(queue.event,
                            __atomic_load_n(&lobby_test_hooks.hold_queue, __ATOMIC_ACQUIRE) ? 10 : INFINITE);
        for (;;) {
            if (__atomic_load_n(&lobby_test_hooks.hold_queue, __ATOMIC_ACQUIRE)) break;
            AcquireSRWLockExclusive(&queue.lock);
            Node* node = queue.head;
            if (node) {
                queue.head = node->next;
                if (!queue.head) queue.tail = nullptr;
            }
            ReleaseSRWLockExclusive(&queue.lock);
            if (!node) break;
            // Noted before the send, so a message lost with a breaking connection is in the ring
            // for lobby_resend_kept. Texts of 200 bytes or more are sent but not kept.
            if (node->length < RESEND_TEXT && is_resent_kind(node->text)) {
                AcquireSRWLockExclusive(&queue.lock);
                Queue::Slot& slot = queue.ring[queue.write_index];
                slot.tick = uint32_t(lobby_clock_ms());
                memcpy(slot.text, node->text, node->length + 1);
                queue.write_index = (queue.write_index + 1) % RESEND_SLOTS;
                ReleaseSRWLockExclusive(&queue.lock);
            }
            send_on_socket(node->text, node->length);
            free_node(node);
        }
    }
}

// Runs once in the process. The callback returns TRUE after a failure too, so the start is not
// tried again, and send_formatted then answers -1 because started stays 0.
void start_once(void) {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    InitOnceExecuteOnce(
        &once,
        [](INIT_ONCE*, void*, void**) -> BOOL {
            WSADATA data;
            WSAStartup(MAKEWORD(2, 2), &data);
            queue.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            queue.thread = queue.event ? CreateThread(nullptr, 0, send_thread, nullptr, 0, nullptr) : nullptr;
            // Stored last with release order: a thread that reads started as 1 also sees the event
            // it will set.
            __atomic_store_n(&queue.started, queue.event && queue.thread, __ATOMIC_RELEASE);
            if (!queue.thread)
                log_line("online: the lobby's send thread could not start (error %lu)", GetLastError());
            return TRUE;
        },
        nullptr, nullptr);
}

int send_formatted(uint32_t for_generation, const char* format, va_list arguments) {
    const int n = vsnprintf(send_buffer, sizeof send_buffer, format, arguments);
    // vsnprintf returns the length the whole text needs, so a text that is too long is refused
    // here instead of being sent cut.
    if (n < 0 || n > int(LOBBY_SEND_MAX)) {
        lobby_wipe(send_buffer, sizeof send_buffer, "formatting buffer");
        return -1;
    }
    const size_t length = size_t(n);
    if (lobby_test_hooks.sent) lobby_test_hooks.sent(send_buffer, length);
    int result = -1;
    // A message for a certain connection is not queued once that connection is gone, so it cannot
    // reach the next one.
    if (!__atomic_load_n(&queue.started, __ATOMIC_ACQUIRE) ||
        (for_generation && !lobby_generation_current(for_generation))) {
        result = -1;
    } else if (__atomic_load_n(&queue.waiting_bytes, __ATOMIC_RELAXED) + int64_t(length) >
               int64_t(QUEUE_BYTES_MAX)) {
        // The limit counts this message too: 100 bytes still go in with 1,048,476 waiting, but not
        // with 1,048,477.
        result = 0;
    } else if (Node* node = static_cast<Node*>(malloc(sizeof(Node) + length))) {
        node->next = nullptr;
        node->length = length;
        memcpy(node->text, send_buffer, length + 1);
        // Counted before the node is linked, because the send thread may take and free it, and
        // count it down, as soon as it is on the list.
        __atomic_add_fetch(&queue.waiting_count, 1, __ATOMIC_RELAXED);
        __atomic_add_fetch(&queue.waiting_bytes, int64_t(length), __ATOMIC_RELAXED);
        AcquireSRWLockExclusive(&queue.lock);
        if (queue.tail)
            queue.tail->next = node;
        else
            queue.head = node;
        queue.tail = node;
        ReleaseSRWLockExclusive(&queue.lock);
        result = SetEvent(queue.event) ? 1 : 0;
    } else {
        result = 0;
    }
    if (result == 0 && !__atomic_exchange_n(&queue.drop_logged, 1, __ATOMIC_RELAXED))
        log_line("online: a message to the lobby dropped (%ld bytes already waiting to be sent)",
                 long(__atomic_load_n(&queue.waiting_bytes, __ATOMIC_RELAXED)));
    lobby_wipe(send_buffer, length + 1, "formatting buffer");
    return result;
}

// Takes the whole list under the lock and frees it afterwards, so other threads are not held up by
// the wiping. A node the send thread has already taken is not affected.
void drop_waiting_messages(void) {
    AcquireSRWLockExclusive(&queue.lock);
    Node* node = queue.head;
    queue.head = queue.tail = nullptr;
    ReleaseSRWLockExclusive(&queue.lock);
    while (node) {
        Node* next = node->next;
        free_node(node);
        node = next;
    }
}

// ---- opening the WebSocket

int stop_signalled(const Run* r) {
    return WaitForSingleObject(r->stop, 0) == WAIT_OBJECT_0;
}

// Waits for a completion (or the stop event); the error, or WAIT_TIMEOUT-like codes.
enum : DWORD { STOPPED = 0xFFFFFFFF };
// Returns what the callback stored in *error, 0 for success. When both events are set the
// completion wins, having the lower index. With INFINITE a completion or the stop event must end
// the wait.
DWORD wait_for(HANDLE done, const Run* r, DWORD ms, const DWORD* error) {
    HANDLE handles[2] = {done, r->stop};
    const DWORD w = WaitForMultipleObjects(2, handles, FALSE, ms);
    if (w == WAIT_OBJECT_0) return *error;
    if (w == WAIT_OBJECT_0 + 1) return STOPPED;
    return ERROR_WINHTTP_TIMEOUT;
}

// What one attempt opened. Until it is published, close_opened closes it; afterwards
// close_published does, because the disconnect may have taken the handles.
struct Opened {
    HINTERNET session, connect, socket;
    Link* link;
};

// For handles that were not published. Closes the socket before the connection and session it came
// from, and clears the struct, so a second call does nothing.
void close_opened(Opened& o) {
    if (o.socket) WinHttpCloseHandle(o.socket);
    if (o.connect) WinHttpCloseHandle(o.connect);
    if (o.session) WinHttpCloseHandle(o.session);
    if (o.link) link_release(o.link);
    o = Opened{};
}

// Opens the WebSocket and sends the hello as its first message; publishes the handles when
// the connection is still the current one. 1 when it is open.
int open_socket(const Run* r, const char* hello, Opened& o) {
    o = Opened{};
    LobbyAddress address;
    if (!lobby_run_address(&address)) return 0;
    char shown[LOBBY_ADDRESS_MAX + 1];
    lobby_copy_text(shown, sizeof shown,
                    port_settings.lobby_address[0] ? port_settings.lobby_address : LOBBY_DEFAULT_ADDRESS);
    // The hello carries a password or a session token, which plain WebSocket would send readable
    // over the network. Just this computer may be reached that way.
    if (address.plain && !lobby_is_local_host(address.host)) {
        log_line("online: %s is not a secure address (wss://): not connected", shown);
        return 0;
    }
    wchar_t host[LOBBY_ADDRESS_MAX + 1];
    MultiByteToWideChar(CP_UTF8, 0, address.host, -1, host, LOBBY_ADDRESS_MAX + 1);
    DWORD error = 0, status = 0;
    HINTERNET request = nullptr;
    o.session = WinHttpOpen(L"VEXA+", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    // A redirect answer to the upgrade stands as the answer and is never followed: the address it
    // names (another host, plain HTTP anywhere) was never held to the lobby address's rules.
    const DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (o.session &&
        !WinHttpSetOption(o.session, WINHTTP_OPTION_REDIRECT_POLICY, (void*)&never, sizeof never)) {
        log_line("online: the connection to %s could not be kept from following redirects (error %lu)", shown,
                 GetLastError());
        close_opened(o);
        return 0;
    }
    if (o.session) {
        // Set on the session before anything is opened from it, because the connection and request
        // handles inherit the callback.
        WinHttpSetStatusCallback(o.session, winhttp_callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
        // Resolving, connecting and sending get 5 s each. Receiving gets 0, no limit, since a
        // quiet lobby is no error; the handshake has its own limit below.
        WinHttpSetTimeouts(o.session, 5000, 5000, 5000, 0);
        o.connect = WinHttpConnect(o.session, host, INTERNET_PORT(address.port), 0);
    }
    if (o.connect)
        request = WinHttpOpenRequest(o.connect, L"GET", L"/lobby", nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, address.plain ? 0 : WINHTTP_FLAG_SECURE);
    if (request) o.link = link_new();
    if (!o.link) {
        error = GetLastError();
    } else {
        Link* link = o.link;
        // The request now carries the link, so it counts as a holder until its closing notice.
        // When the option fails no reference is taken.
        if (WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &link, sizeof link)) link_ref(link);
        if (!WinHttpSetOption(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0) ||
            !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                DWORD_PTR(link)))
            error = GetLastError();
        // Needs no limit of its own: the session's timeouts above end a request that gets nowhere.
        // From here each step runs just when error is still 0.
        if (!error) error = wait_for(link->step_done, r, INFINITE, &link->step_error);
        if (!error && !WinHttpReceiveResponse(request, nullptr)) error = GetLastError();
        if (!error) error = wait_for(link->step_done, r, HANDSHAKE_MS, &link->step_error);
        DWORD size = sizeof status;
        if (!error &&
            WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) &&
            status == 101) {
            link_ref(link); // the socket handle carries the link too
            o.socket = WinHttpWebSocketCompleteUpgrade(request, DWORD_PTR(link));
            if (o.socket)
                __atomic_store_n(&link->socket, o.socket, __ATOMIC_RELEASE);
            else {
                error = GetLastError();
                // No socket handle came to exist, so no closing notice will give this reference
                // back.
                link_release(link);
            }
        } else if (!error && !status) {
            error = GetLastError();
        }
    }
    // After the upgrade the WebSocket has a handle of its own and the request is not needed.
    if (request) WinHttpCloseHandle(request);
    // The hello goes first, before any queued message can take the socket.
    if (o.socket) {
        const size_t length = strlen(hello);
        memcpy(o.link->send, hello, length);
        error = WinHttpWebSocketSend(o.socket, WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE, o.link->send,
                                     DWORD(length));
        if (!error) error = wait_for(o.link->write_done, r, 5000, &o.link->write_error);
        lobby_wipe(o.link->send, length, "sent text");
    }
    // A disconnect during the opening is no failure, so it leaves without a log line.
    if (error == STOPPED) {
        close_opened(o);
        return 0;
    }
    if (!o.socket || error) {
        if (error || !status)
            log_line("online: no WebSocket from %s (error %lu)", shown,
                     error ? error : ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        else if (status >= 300 && status <= 399)
            log_line("online: no WebSocket from %s (its answer: %lu, a redirect, which is not followed)",
                     shown, status);
        else
            log_line("online: no WebSocket from %s (its answer: %lu)", shown, status);
        close_opened(o);
        return 0;
    }
    AcquireSRWLockExclusive(&connection_lock);
    // Asked under the connection lock. The disconnect sets stopping before it takes this lock, so
    // either it finds the published handles and closes them, or this test fails and they are
    // closed here.
    const int current = lobby_generation_current(r->generation);
    if (current) {
        held_session = o.session, held_connect = o.connect, held_socket = o.socket;
        held_link = o.link;
        // The silence is counted from the opening, not from the last message of the connection
        // before.
        __atomic_store_n(&last_received, lobby_clock_ms(), __ATOMIC_RELAXED);
    }
    ReleaseSRWLockExclusive(&connection_lock);
    if (!current) {
        close_opened(o);
        return 0;
    }
    lobby_lock();
    // An error word from the connection before must not decide whether this one may be made again.
    if (lobby_generation_current(r->generation)) lobby_last_error[0] = 0;
    lobby_unlock();
    return 1;
}

// Closes the published handles when they are this attempt's (a disconnect may have taken them).
void close_published(Opened& o) {
    AcquireSRWLockExclusive(&connection_lock);
    // The link tells whose handles are published. When the disconnect has taken them, held_link is
    // null or belongs to another attempt, and closing them is not this thread's task.
    if (held_link == o.link) {
        if (held_socket) WinHttpCloseHandle(held_socket);
        held_socket = nullptr, held_link = nullptr;
        if (held_connect) WinHttpCloseHandle(held_connect);
        if (held_session) WinHttpCloseHandle(held_session);
        held_connect = held_session = nullptr;
        o.socket = o.connect = o.session = nullptr;
    } else if (o.socket == held_socket) {
        o.socket = nullptr;
    }
    ReleaseSRWLockExclusive(&connection_lock);
    // What the disconnect or the keep-alive closed is not closed again.
    o.socket = nullptr;
    o.connect = o.session = nullptr;
    if (o.link) link_release(o.link);
    o.link = nullptr;
}

// How receiving ended.
struct Ending {
    int stopped;
    int close_frame;
    int status_read;
    USHORT status;
    // A close frame's reason has at most 123 bytes, which leaves one for the terminator.
    char reason[124];
    DWORD error;
};

// Collects the pieces of a message in link->receive until one of a complete type arrives, then
// dispatches the text. Returns when the connection stops, closes or breaks, with the way in e; a
// refused message does not end it.
void receive_messages(const Run* r, Opened& o, Ending& e) {
    e = Ending{};
    Link* link = o.link;
    size_t collected = 0;
    int skipping = 0, binary = 0;
    for (;;) {
        if (!lobby_generation_current(r->generation)) {
            e.stopped = 1;
            return;
        }
        // The next piece goes behind those collected. collected is below RECEIVE_MAX at this
        // point, so there is room for at least one byte.
        DWORD error = WinHttpWebSocketReceive(o.socket, link->receive + collected,
                                              DWORD(RECEIVE_MAX - collected), nullptr, nullptr);
        if (!error) error = wait_for(link->read_done, r, INFINITE, &link->read_error);
        if (error == STOPPED) {
            e.stopped = 1;
            return;
        }
        if (error) {
            e.error = error;
            return;
        }
        const int type = link->read_type;
        if (type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
            e.close_frame = 1;
            DWORD length = 0;
            e.status_read = WinHttpWebSocketQueryCloseStatus(o.socket, &e.status, e.reason,
                                                             sizeof e.reason - 1, &length) == NO_ERROR;
            e.reason[e.status_read && length < sizeof e.reason ? length : 0] = 0;
            return;
        }
        const int complete = type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
                             type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE;
        if (type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE ||
            type == WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE)
            binary = 1;
        // The rest of a refused message is read and thrown away up to its final piece, so that its
        // tail is not taken for a new message.
        if (skipping) {
            if (complete) skipping = binary = 0;
            continue;
        }
        collected += link->read_bytes;
        // A full buffer is refused even when the message is complete, so 65,534 bytes are the most
        // accepted. Of 40,000 and then 30,000 bytes, the second read gets 25,535; the sum is
        // 65,535, the message is refused and the remaining 4,465 bytes are skipped.
        if (collected >= RECEIVE_MAX) {
            lobby_refuse("65,535 bytes collected", reinterpret_cast<const char*>(link->receive));
            lobby_wipe(link->receive, RECEIVE_MAX, "received text");
            collected = 0;
            skipping = !complete;
            binary = 0;
            continue;
        }
        if (!complete) continue;
        link->receive[collected] = 0;
        if (binary) {
            lobby_refuse("a binary message", reinterpret_cast<char*>(link->receive));
        } else {
            // Carries the generation along, because a disconnect can come between the receive and
            // the dispatch.
            lobby_dispatch_for(r->generation, reinterpret_cast<char*>(link->receive));
        }
        // The buffer is wiped and used again for the next message, so nothing may keep a pointer
        // into it after the dispatch.
        lobby_wipe(link->receive, collected + 1, "received text");
        collected = 0;
        binary = 0;
    }
}

int in_list(const char* word, const char* const* list, int n) {
    for (int i = 0; i < n; i++)
        if (strcmp(word, list[i]) == 0) return 1;
    return 0;
}

void log_ending(const Ending& e, const char* last_error) {
    if (e.close_frame && e.status_read) {
        char reason[124];
        size_t i = 0;
        // The reason comes from the other side: bytes outside printable ASCII become '?', so it
        // cannot break the log line.
        for (; e.reason[i] && i < 123; i++)
            reason[i] = uint8_t(e.reason[i]) >= 32 && uint8_t(e.reason[i]) <= 126 ? e.reason[i] : '?';
        reason[i] = 0;
        log_line("online: the lobby closed the connection (%u%s%s%s%s)", unsigned(e.status),
                 reason[0] ? ", " : "", reason, last_error[0] ? "; it had said " : "", last_error);
    } else {
        log_line("online: the connection to the lobby broke (%s %lu%s%s)",
                 e.close_frame ? "closed, no reason, error" : "Windows' error", e.error,
                 last_error[0] ? "; the lobby had said " : "", last_error);
    }
}

// Waits ms on the lobby clock; 1 when the connection stopped meanwhile.
int wait_or_stop(const Run* r, unsigned ms) {
    const uint64_t end = lobby_clock_ms() + ms;
    for (;;) {
        if (stop_signalled(r)) return 1;
        const uint64_t now = lobby_clock_ms();
        if (now >= end) return 0;
        const unsigned step = unsigned(end - now < 50 ? end - now : 50);
        if (lobby_wait_on(r->stop, step)) return 1;
    }
}

// The connection state changes a thread of the connection makes: under the lobby lock, and only
// while its connection is the current one (a late thread's change would land on the next).
void set_connection_for(const Run* r, uint32_t connection, const char* reason) {
    lobby_lock();
    if (lobby_generation_current(r->generation)) {
        lobby_state.connection = connection;
        // A null reason leaves the reason that is already there.
        if (reason) lobby_copy_text(lobby_state.end_reason, sizeof lobby_state.end_reason, reason);
        __atomic_add_fetch(&lobby_state.changes, 1, __ATOMIC_RELAXED);
    }
    lobby_unlock();
}

// Puts the version and the Wi-Fi flag behind the hello's own fields, so "test", "maren" becomes
// "test", "maren", the version text and 0 or 1, with tabs between.
void format_hello(char* out, size_t size, const char* hello) {
    snprintf(out, size, "%s\t%s\t%d", hello, lobby_version_text(), lobby_is_wifi());
}

// Tries again and again until the lobby is back (1) or two minutes passed (0).
int reconnect(const Run* r, Opened& o) {
    const uint64_t began = lobby_clock_ms();
    __atomic_store_n(&reconnect_tick, began, __ATOMIC_RELAXED);
    // Asked before the lobby lock is taken, so that lock is not held during the call. While a set
    // exists its offer is kept; the room is cleared either way.
    const int set_exists = netset_state() != NETSET_NONE;
    lobby_lock();
    if (lobby_generation_current(r->generation)) {
        lobby_state.connection = LOBBY_CONNECTING;
        memset(&lobby_state.room, 0, sizeof lobby_state.room);
        if (!set_exists) memset(&lobby_state.offer, 0, sizeof lobby_state.offer);
        __atomic_add_fetch(&lobby_state.changes, 1, __ATOMIC_RELAXED);
    }
    lobby_unlock();
    for (unsigned attempt = 0;; attempt++) {
        const unsigned wait = unsigned(lobby_reconnect_wait_ms(attempt));
        // The coming wait counts in advance. If the tries took no time, the eleventh would come at
        // 105.2 s, and the next 15 s would end at 120.2 s, so it gives up there.
        if (lobby_clock_ms() + wait - began > GIVE_UP_MS) {
            log_line("online: the lobby not reached again in %d s: given up", GIVE_UP_MS / 1000);
            __atomic_store_n(&reconnect_tick, 0, __ATOMIC_RELAXED);
            set_connection_for(r, LOBBY_ENDED, "lost");
            return 0;
        }
        if (wait_or_stop(r, wait)) return 0;
        char token[65];
        // Fetched anew for each try and wiped right after use. A token goes before the test name.
        lobby_session_token(token, sizeof token);
        char hello[HELLO_SIZE + 64];
        char first[HELLO_SIZE];
        snprintf(first, sizeof first, token[0] ? "session\t%s" : "test\t%s", token[0] ? token : test_name);
        format_hello(hello, sizeof hello, first);
        lobby_wipe(token, sizeof token, "session token");
        lobby_wipe(first, sizeof first, "hello");
        const int opened = open_socket(r, hello, o);
        lobby_wipe(hello, sizeof hello, "hello");
        if (opened) {
            log_line("online: the connection to the lobby made again (try %u)", attempt + 1);
            return 1;
        }
        // The opening failed because of a disconnect, which sets the state itself.
        if (!lobby_generation_current(r->generation)) return 0;
    }
}

// Opens the socket, receives until that ends, then decides between reconnecting and ending. It
// owns one reference to the Run and gives it back as its last step.
DWORD WINAPI receive_thread_main(void* parameter) {
    Run* r = static_cast<Run*>(parameter);
    InterlockedIncrement(&threads_running);
    __atomic_store_n(&welcomed, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&reconnect_tick, 0, __ATOMIC_RELAXED);
    char hello[HELLO_SIZE + 64];
    format_hello(hello, sizeof hello, pending_hello);
    wipe_pending_hello();
    Opened o;
    const int opened = open_socket(r, hello, o);
    lobby_wipe(hello, sizeof hello, "hello");
    // A first connection that fails is not tried again; reconnecting is for a connection that had
    // been welcomed.
    if (!opened) {
        set_connection_for(r, LOBBY_ENDED, "no_server");
    } else {
        for (;;) {
            lobby_udp_forget_reports();
            Ending e;
            receive_messages(r, o, e);
            // The state is left alone here: the disconnect clears it, and by now it may belong to
            // the next connection.
            if (e.stopped || !lobby_generation_current(r->generation)) {
                close_published(o);
                break;
            }
            if (__atomic_load_n(&no_reconnect, __ATOMIC_RELAXED)) {
                close_published(o);
                set_connection_for(r, LOBBY_OFF, nullptr);
                break;
            }
            char last_error[24], end_reason[24];
            // Copied in one hold of the lock, so that the decision below rests on values that
            // belong together.
            lobby_lock();
            memcpy(last_error, lobby_last_error, sizeof last_error);
            memcpy(end_reason, lobby_state.end_reason, sizeof end_reason);
            const uint32_t state = lobby_state.connection;
            const int gone = lobby_state.deleted || lobby_state.signed_out;
            lobby_unlock();
            log_ending(e, last_error);
            static const char* const ERRORS[] = {"elsewhere", "build", "restart", "restarting", "session"};
            static const char* const REASONS[] = {"elsewhere", "signed out", "deleted", "flood", "restart"};
            char token[65];
            lobby_session_token(token, sizeof token);
            const int resumable = token[0] || test_name[0];
            lobby_wipe(token, sizeof token, "session token");
            char reason[64];
            snprintf(reason, sizeof reason, "%s", e.reason);
            // Reconnects when the lobby had welcomed the player, there is a token or test name to
            // sign in with, and neither its last error, the account's state nor the close reason
            // says that coming back is pointless. "flood" as the close reason ends it, for
            // example; a plain break does not.
            const int may = __atomic_load_n(&welcomed, __ATOMIC_RELAXED) && resumable &&
                            !in_list(last_error, ERRORS, 5) && !gone &&
                            !(e.close_frame && e.status_read && in_list(reason, REASONS, 5));
            // The old handles go before reconnect opens new ones into the same struct.
            close_published(o);
            if (!may) {
                // A restart is passed on as the end reason. Otherwise a reason already set
                // together with the ended state is kept, and "lost" fills in when there is none.
                if (strcmp(last_error, "restart") == 0 || strcmp(last_error, "restarting") == 0)
                    set_connection_for(r, LOBBY_ENDED, last_error);
                else
                    set_connection_for(r, LOBBY_ENDED,
                                       state == LOBBY_ENDED && end_reason[0] ? end_reason : "lost");
                break;
            }
            // On 0 the state is already set to ended, or the connection is no longer the current
            // one.
            if (!reconnect(r, o)) break;
        }
    }
    InterlockedDecrement(&threads_running);
    run_release(r);
    return 0;
}

// Its reference to the Run keeps the UDP socket and the stop event open until lobby_udp_run has
// returned.
DWORD WINAPI udp_thread_main(void* parameter) {
    Run* r = static_cast<Run*>(parameter);
    InterlockedIncrement(&threads_running);
    lobby_udp_run(r->generation, uintptr_t(r->udp), r->stop);
    InterlockedDecrement(&threads_running);
    run_release(r);
    return 0;
}

// Refuses null as well. The log line leaves the text out, since it may be a password.
int hello_text_ok(const char* text, int colons_allowed) {
    if (text && lobby_text_is_sendable(text, colons_allowed)) return 1;
    log_line("online: a login, name, password or code holding a tab or a control character is not sent to "
             "the lobby");
    return 0;
}

void keep_login(const char* login, int keep) {
    lobby_lock();
    lobby_copy_text(lobby_account.login, sizeof lobby_account.login, login);
    lobby_account.keep = keep ? 1 : 0;
    lobby_unlock();
    // Otherwise a reconnection without a token would sign in as an earlier test player.
    test_name[0] = 0;
}

} // namespace

// ---- the interfaces

int lobby_reconnect_wait_ms(unsigned attempt) {
    // In milliseconds: the first try comes after 0.2 s, the fifth after 8 s, each later one after
    // 15 s.
    static const int WAITS[] = {200, 1000, 2000, 4000, 8000};
    return attempt < 5 ? WAITS[attempt] : 15000;
}

int lobby_threads_running(void) {
    // Exchanging 0 for 0 changes nothing; it is an atomic read.
    return int(InterlockedCompareExchange(&threads_running, 0, 0));
}

int lobby_links_alive(void) {
    return int(InterlockedCompareExchange(&links_alive, 0, 0));
}

int lobby_generation_current(uint32_t g) {
    return g == __atomic_load_n(&generation, __ATOMIC_ACQUIRE) &&
           !__atomic_load_n(&stopping, __ATOMIC_ACQUIRE);
}

int lobby_run_address(LobbyAddress* out) {
    const char* text = port_settings.lobby_address[0] ? port_settings.lobby_address : LOBBY_DEFAULT_ADDRESS;
    // Checked without logging first, so a bad address does not write a line at each call;
    // lobby_connect logs it once for each connection.
    if (!lobby_address_is_valid(text)) {
        memset(out, 0, sizeof *out);
        return 0;
    }
    return lobby_parse_address(text, out);
}

int lobby_is_local(void) {
    LobbyAddress address;
    return lobby_run_address(&address) && lobby_is_local_host(address.host);
}

int lobby_is_wifi(void) {
    ULONG size = 16384;
    for (int attempt = 0; attempt < 3; attempt++) {
        IP_ADAPTER_ADDRESSES* list = static_cast<IP_ADAPTER_ADDRESSES*>(malloc(size));
        if (!list) return 0;
        const ULONG result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_ANYCAST, nullptr,
            list, &size);
        // Windows has put the size it needs into size, so the next round allocates that much.
        // Three rounds at most, because the list can grow in between; more than 1 MB is not tried.
        if (result == ERROR_BUFFER_OVERFLOW && size <= 1u << 20) {
            free(list);
            continue;
        }
        int wifi = 0;
        if (result == NO_ERROR)
            for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next)
                if (a->OperStatus == IfOperStatusUp && a->FirstGatewayAddress) {
                    // The first adapter that is up and has a gateway decides, so a wired one
                    // listed before the Wi-Fi one gives 0.
                    wifi = a->IfType == IF_TYPE_IEEE80211;
                    break;
                }
        free(list);
        return wifi;
    }
    return 0;
}

// Has no generation test, unlike set_connection_for, so it changes the state whichever connection
// is current.
void lobby_end(const char* reason) {
    lobby_lock();
    lobby_state.connection = LOBBY_ENDED;
    lobby_copy_text(lobby_state.end_reason, sizeof lobby_state.end_reason, reason);
    __atomic_add_fetch(&lobby_state.changes, 1, __ATOMIC_RELAXED);
    lobby_unlock();
}

// Returns when the reconnection began, or 0 after a first connection. The exchange clears it, so a
// second call gets 0.
uint64_t lobby_connection_welcomed(void) {
    __atomic_store_n(&welcomed, 1, __ATOMIC_RELAXED);
    return __atomic_exchange_n(&reconnect_tick, 0, __ATOMIC_RELAXED);
}

// Takes effect when the receive thread next sees its receiving end; the state then becomes off.
// The next lobby_connect clears it.
void lobby_connection_no_reconnect(void) {
    __atomic_store_n(&no_reconnect, 1, __ATOMIC_RELAXED);
}

void lobby_note_received(void) {
    __atomic_store_n(&last_received, lobby_clock_ms(), __ATOMIC_RELAXED);
}

uint64_t lobby_last_received(void) {
    return __atomic_load_n(&last_received, __ATOMIC_RELAXED);
}

// Closing the handle cancels the receive that waits on it, and the receive thread then goes
// through its usual reconnection. The connect and session handles are left for close_published.
void lobby_connection_close_socket(void) {
    AcquireSRWLockExclusive(&connection_lock);
    if (held_socket) WinHttpCloseHandle(held_socket);
    held_socket = nullptr;
    ReleaseSRWLockExclusive(&connection_lock);
}

int lobby_send(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Generation 0: the message goes to whatever connection there is when its turn comes.
    const int result = send_formatted(0, format, arguments);
    va_end(arguments);
    return result;
}

int lobby_send_for(uint32_t for_generation, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = send_formatted(for_generation, format, arguments);
    va_end(arguments);
    return result;
}

const char* lobby_send_buffer_for_tests(void) {
    return send_buffer;
}

const char* lobby_pending_hello_for_tests(void) {
    return pending_hello;
}

int lobby_resend_kept(void) {
    char copies[RESEND_SLOTS][RESEND_TEXT];
    int n = 0;
    const uint32_t now = uint32_t(lobby_clock_ms());
    AcquireSRWLockExclusive(&queue.lock);
    for (int i = 0; i < int(RESEND_SLOTS); i++) {
        // Starts at the slot written next, the oldest, so the messages go out in their first
        // order.
        Queue::Slot& slot = queue.ring[(queue.write_index + i) % RESEND_SLOTS];
        // The unsigned difference stays right when the 32-bit tick wraps: now 5 and tick
        // 0xFFFFFFFB give 10 ms.
        if (slot.text[0] && uint32_t(now - slot.tick) < RESEND_AGE_MS)
            memcpy(copies[n++], slot.text, RESEND_TEXT);
    }
    // Emptied because the send thread notes these messages again when it sends them; old copies
    // left here would be sent twice after another break.
    lobby_wipe(queue.ring, sizeof queue.ring, "resend ring");
    // Released before the sending, since lobby_send takes the same lock and an SRW lock cannot be
    // taken twice by one thread.
    ReleaseSRWLockExclusive(&queue.lock);
    for (int i = 0; i < n; i++)
        lobby_send("%s", copies[i]);
    lobby_wipe(copies, sizeof copies, "resend copies");
    log_line("online: %d of the set's messages sent again", n);
    return n;
}

void lobby_resend_clear(void) {
    AcquireSRWLockExclusive(&queue.lock);
    lobby_wipe(queue.ring, sizeof queue.ring, "resend ring");
    ReleaseSRWLockExclusive(&queue.lock);
}

// ---- the hellos

int lobby_hello_signin(const char* login, const char* password, int keep) {
    // Checked before anything is stored, so a refused hello leaves the account and a running
    // connection as they were. A ':' may stand in the password but not in the login.
    if (!hello_text_ok(login, 0) || !hello_text_ok(password, 1)) return 0;
    keep_login(login, keep);
    snprintf(pending_hello, sizeof pending_hello, "signin\t%s\t%s", login, password);
    lobby_connect(login);
    return 1;
}

int lobby_hello_register(const char* login, const char* password, const char* display_name, int keep) {
    if (!hello_text_ok(login, 0) || !hello_text_ok(password, 1) || !hello_text_ok(display_name, 0)) return 0;
    keep_login(login, keep);
    snprintf(pending_hello, sizeof pending_hello, "register\t%s\t%s\t%s", login, password, display_name);
    lobby_connect(login);
    return 1;
}

int lobby_hello_recover(const char* login, const char* recovery_code, const char* new_password, int keep) {
    if (!hello_text_ok(login, 0) || !hello_text_ok(recovery_code, 1) || !hello_text_ok(new_password, 1))
        return 0;
    keep_login(login, keep);
    snprintf(pending_hello, sizeof pending_hello, "recover\t%s\t%s\t%s", login, recovery_code, new_password);
    lobby_connect(login);
    return 1;
}

int lobby_hello_session(void) {
    char login[LOBBY_NAME_SIZE], name[LOBBY_NAME_SIZE], token[65];
    // Also reads the account file when that was not yet done, so it must come before the token is
    // fetched.
    lobby_saved_account(login, name);
    lobby_session_token(token, sizeof token);
    if (!token[0]) {
        log_line("online: no saved session to sign in with");
        return 0;
    }
    test_name[0] = 0;
    snprintf(pending_hello, sizeof pending_hello, "session\t%s", token);
    lobby_wipe(token, sizeof token, "session token");
    lobby_connect(name[0] ? name : login);
    return 1;
}

int lobby_hello_test(const char* name) {
    if (!hello_text_ok(name, 0)) return 0;
    lobby_lock();
    lobby_account.keep = 0;
    lobby_unlock();
    snprintf(test_name, sizeof test_name, "%s", name);
    snprintf(pending_hello, sizeof pending_hello, "test\t%s", name);
    lobby_connect(name);
    return 1;
}

// ---- connecting and disconnecting

void lobby_connect(const char* name) {
    // The old connection is ended first, so its threads have been told to stop before the state
    // and the resend ring are cleared for the new one.
    if (run) lobby_disconnect();
    start_once();
    lobby_test_settings_read();
    lobby_copy_text(user_name, sizeof user_name, name ? name : "");
    if (lobby_test_hooks.hello && pending_hello[0]) lobby_test_hooks.hello(pending_hello);
    __atomic_store_n(&no_reconnect, 0, __ATOMIC_RELAXED);
    lobby_refusals_reset();
    // The set messages kept for a reconnection belong to the connection that sent them.
    lobby_resend_clear();
    lobby_state_clear(LOBBY_CONNECTING);
    LobbyAddress address;
    const char* text = port_settings.lobby_address[0] ? port_settings.lobby_address : LOBBY_DEFAULT_ADDRESS;
    // The ways out here and just below leave run null, so there is nothing to disconnect. Both
    // wipe the hello, as no receive thread will.
    if (!lobby_parse_address(text, &address)) {
        wipe_pending_hello();
        lobby_end("no_server");
        return;
    }
    Run* r = static_cast<Run*>(calloc(1, sizeof(Run)));
    if (!r) {
        wipe_pending_hello();
        lobby_end("no_server");
        return;
    }
    r->generation = __atomic_add_fetch(&generation, 1, __ATOMIC_ACQ_REL);
    r->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    r->udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // The main thread's own reference, given back by lobby_disconnect.
    r->refs = 1;
    int port = 0;
    if (r->udp != INVALID_SOCKET) {
        // Address and port stay zero, so Windows picks a free port on all adapters; getsockname
        // then reads which one.
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        BOOL report = FALSE;
        DWORD returned = 0;
        // An ICMP port-unreachable must not end the reading with WSAECONNRESET.
        WSAIoctl(r->udp, UDP_CONNRESET_CONTROL, &report, sizeof report, nullptr, 0, &returned, nullptr,
                 nullptr);
        int length = sizeof any;
        if (bind(r->udp, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
            getsockname(r->udp, reinterpret_cast<sockaddr*>(&any), &length) == 0)
            port = ntohs(any.sin_port);
        else
            log_line("online: the UDP socket could not be opened (error %d)", WSAGetLastError());
    } else {
        log_line("online: the UDP socket could not be opened (error %d)", WSAGetLastError());
    }
    // Without a usable socket the port is 0 and the connection goes on, since the lobby's messages
    // do not need UDP.
    lobby_udp_set_socket(r->udp, port);
    // Cleared before the threads start: they would otherwise find their generation refused and end
    // at once.
    __atomic_store_n(&stopping, 0, __ATOMIC_RELEASE);
    run = r;
    nat_router_start(port);
    // Counted before the thread exists, because it may run to its end and release the Run before
    // CreateThread returns. When no thread comes, the reference is taken back.
    InterlockedIncrement(&r->refs);
    receive_thread = CreateThread(nullptr, 0, receive_thread_main, r, 0, nullptr);
    if (!receive_thread) {
        run_release(r);
        log_line("online: the lobby's receive thread could not start (error %lu)", GetLastError());
        lobby_end("no_server");
    }
    InterlockedIncrement(&r->refs);
    udp_thread = CreateThread(nullptr, 0, udp_thread_main, r, 0, nullptr);
    if (!udp_thread) {
        run_release(r);
        log_line("online: the lobby's UDP thread could not start (error %lu)", GetLastError());
    }
    log_line("online: connecting to %s as %s (build %s)", text, user_name, lobby_version_text());
}

void lobby_disconnect(void) {
    Run* r = run;
    if (!r) return;
    const ULONGLONG began = GetTickCount64();
    const uint64_t waited_from = lobby_clock_ms();
    // Waits up to 1 s on the lobby clock for the last messages; a message counts as waiting until
    // its send is over.
    while (__atomic_load_n(&queue.waiting_count, __ATOMIC_RELAXED) > 0 &&
           lobby_clock_ms() - waited_from < 1000)
        lobby_sleep_ms(1);
    const long left = long(__atomic_load_n(&queue.waiting_count, __ATOMIC_RELAXED));
    if (left > 0) {
        log_line("online: %ld messages to the lobby not sent in %d ms: dropped with the connection", left,
                 1000);
        drop_waiting_messages();
    }
    // Comes before the handles are taken, as open_socket relies on: an attempt that has not yet
    // published sees it and closes its own handles.
    __atomic_store_n(&stopping, 1, __ATOMIC_RELEASE);
    SetEvent(r->stop);
    AcquireSRWLockExclusive(&connection_lock);
    HINTERNET socket = held_socket, connect = held_connect, session = held_session;
    Link* link = held_link;
    held_socket = held_connect = held_session = nullptr;
    held_link = nullptr;
    // The wait for the shutdown below needs the link's event, while the receive thread may let go
    // of the link at any moment.
    if (link) link_ref(link);
    ReleaseSRWLockExclusive(&connection_lock);
    if (socket && link) {
        // 1000 is the normal closure. Half a second is allowed for sending it; closing the handle
        // afterwards cancels whatever still waits.
        if (WinHttpWebSocketShutdown(socket, 1000, nullptr, 0) == NO_ERROR)
            WaitForSingleObject(link->write_done, 500);
    }
    if (socket) WinHttpCloseHandle(socket);
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
    if (link) link_release(link);
    HANDLE threads[2] = {receive_thread, udp_thread};
    for (HANDLE& thread : threads) {
        if (!thread) continue;
        if (WaitForSingleObject(thread, THREAD_WAIT_MS) != WAIT_OBJECT_0)
            log_line("online: a thread of the lobby connection still runs %u ms after the disconnect: it "
                     "ends by itself",
                     THREAD_WAIT_MS);
        // Closing the handle does not end the thread. One that is late keeps its own reference to
        // the Run, and the generation test keeps it away from the next connection's state.
        CloseHandle(thread);
        thread = nullptr;
    }
    receive_thread = udp_thread = nullptr;
    // Takes the socket away from the UDP code before run_release can close it.
    lobby_udp_set_socket(INVALID_SOCKET, 0);
    nat_router_stop();
    run = nullptr;
    run_release(r);
    lobby_refusals_report();
    // Cleared after the wait for the threads, so that what they did while ending does not remain
    // in the state.
    lobby_state_clear(LOBBY_OFF);
    log_line("online: disconnected in %lu ms", static_cast<unsigned long>(GetTickCount64() - began));
}
