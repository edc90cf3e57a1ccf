#pragma once
// The session's link to one remote player: the sync handshake, the local inputs sent and
// resent until acknowledged, the peer's input messages turned into input events, round trip
// and frame advantage, keep-alives, and silence turned into interrupted and disconnected
// events. Times are milliseconds of the session's clock. Single-threaded; lives inside the
// session, which drains its events at every poll.

#include <stdint.h>

#include "rollnet/connect_status.h"
#include "rollnet/game_input.h"
#include "rollnet/network/poll.h"
#include "rollnet/network/ring_buffer.h"
#include "rollnet/network/udp.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/rollnet.h"
#include "rollnet/timesync.h"

enum {
    UDP_PROTO_NUM_SYNC_PACKETS = 5,
    UDP_PROTO_SYNC_FIRST_RETRY_INTERVAL = 500,
    UDP_PROTO_SYNC_RETRY_INTERVAL = 2000,
    UDP_PROTO_RUNNING_RETRY_INTERVAL = 200,
    UDP_PROTO_KEEP_ALIVE_INTERVAL = 200,
    UDP_PROTO_QUALITY_REPORT_INTERVAL = 1000,
    UDP_PROTO_NETWORK_STATS_INTERVAL = 1000,
    UDP_PROTO_SHUTDOWN_TIMER = 5000,
    UDP_PROTO_UDP_HEADER_SIZE = 28, // IPv4 and UDP headers of every datagram
    UDP_PROTO_MAX_ROUND_TRIP = 5000,
    UDP_PROTO_RING = 64,            // slots of the send queue, pending output and events
    UDP_PROTO_PINGS_KEPT = 8,       // quality reports whose reply is still awaited
    UDP_PROTO_EVENTS_KEPT_FREE = 3, // slots input events leave for the other events of a pump
};

class UdpProtocol : public IPollSink {
  public:
    struct Event {
        enum Type {
            Unknown = -1,
            Connected,
            Synchronizing,
            Synchronized,
            Input,
            Disconnected,
            NetworkInterrupted,
            NetworkResumed,
        };

        Type type;
        union {
            struct {
                GameInput input;
            } input;
            struct {
                int total;
                int count;
            } synchronizing;
            struct {
                int disconnect_timeout;
            } network_interrupted;
        } u;

        Event() : type(Unknown), u{} {}
        explicit Event(Type t) : type(t), u{} {}
    };

    UdpProtocol();
    ~UdpProtocol() override;
    UdpProtocol(const UdpProtocol&) = delete;
    UdpProtocol& operator=(const UdpProtocol&) = delete;

    // ip must be valid dotted IPv4 text (the session has checked it). connect_status is the
    // session's table, sent with every input message.
    void init(Udp* udp, Poll& poll, int queue, const char* ip, uint16_t port, ConnectStatus* connect_status);

    void synchronize();
    bool get_peer_connect_status(int id, int* frame) const;
    bool is_initialized() const { return udp != nullptr; }
    bool is_synchronized() const { return current_state == Running; }
    bool is_running() const { return current_state == Running; }
    void send_input(const GameInput& input);
    bool handles_msg(const RollnetAddress& from) const;
    void on_msg(const uint8_t* bytes, int length);
    void disconnect();

    void get_network_stats(SessionStats* stats) const;
    bool get_event(Event& e);
    void set_local_frame_number(int frame);
    int recommend_frame_delay();

    void set_disconnect_timeout(int timeout) { disconnect_timeout = static_cast<uint32_t>(timeout); }
    void set_disconnect_notify_start(int timeout) {
        disconnect_notify_start = static_cast<uint32_t>(timeout);
    }
    void set_expected_input_size(int size) { expected_input_size = size; }

    // The last peer frame the session's queue can take now; later frames of a message wait
    // (unacknowledged, so the peer sends them again).
    void set_input_limit(int last_frame) { input_limit_frame = last_frame; }

    // Local inputs that can still be queued for sending before the pending ring is full.
    int pending_output_room() const { return pending_output.capacity() - pending_output.size(); }

    bool on_loop_poll(void* cookie) override;

  private:
    enum State { Syncing, Running, Disconnected };

    struct QueueEntry {
        uint32_t queue_time;
        RollnetAddress dest_addr;
        UdpMsg* msg;
    };

    struct OoPacket {
        uint32_t send_time;
        RollnetAddress dest_addr;
        UdpMsg* msg;
    };

    uint32_t now() const;
    uint32_t random32() const; // the transport's source, else the system's
    void log(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    void log_msg(const char* prefix, const UdpMsg& msg);
    void log_event(const char* prefix, const Event& evt);
    [[noreturn]] void check_failed(const char* condition, int line);

    void send_sync_request();
    void send_msg(UdpMsg* msg);
    void pump_send_queue();
    void send_wire(const RollnetAddress& to, const UdpMsg& msg);
    void send_pending_output();
    void queue_event(const Event& evt);
    void update_network_stats();
    void clear_send_queue();

    bool on_invalid(const UdpMsg& msg);
    bool on_sync_request(const UdpMsg& msg);
    bool on_sync_reply(const UdpMsg& msg);
    bool on_input(const UdpMsg& msg);
    bool on_input_ack(const UdpMsg& msg);
    bool on_quality_report(const UdpMsg& msg);
    bool on_quality_reply(const UdpMsg& msg);
    bool on_keep_alive(const UdpMsg& msg);
    void drop_acknowledged(int ack_frame);

    // Network transmission information.
    Udp* udp = nullptr;
    Udp* clock_source = nullptr; // kept after shutdown, for the clock
    RollnetAddress peer_addr = {};
    uint16_t magic = 0;
    int queue = -1;
    uint16_t remote_magic = 0;
    bool connected = false;
    int send_latency = 0;
    int oop_percent = 0;
    OoPacket oo_packet = {};
    RingBuffer<QueueEntry, UDP_PROTO_RING> send_queue;
    bool send_queue_full_logged = false;

    // Stats.
    int round_trip_ms = 0;
    int64_t packets_sent = 0;
    int64_t bytes_sent = 0;
    int kbytes_per_s = 0;
    uint32_t stats_start_time = 0;
    bool stats_started = false;
    uint32_t pings[UDP_PROTO_PINGS_KEPT] = {};
    bool ping_awaited[UDP_PROTO_PINGS_KEPT] = {};
    int next_ping_slot = 0;

    // The state machine.
    ConnectStatus* local_connect_status = nullptr;
    ConnectStatus peer_connect_status[UDP_MSG_MAX_PLAYERS];
    State current_state = Syncing;
    struct {
        uint32_t roundtrips_remaining;
        uint32_t random;
        // When the last sync request went out: its retry counts from then, whatever else is
        // sent meanwhile (replies to the peer's requests, or to anyone's at its address).
        uint32_t request_time;
        bool request_sent;
    } sync_state = {};
    struct {
        uint32_t last_quality_report_time;
        uint32_t last_network_stats_time;
        uint32_t last_input_recv_time;
    } running_state = {};

    // Fairness.
    int local_frame_advantage = 0;
    int remote_frame_advantage = 0;
    int expected_input_size = 0;
    int input_limit_frame = INPUT_LIMIT_NONE;

    // Packet loss.
    RingBuffer<GameInput, UDP_PROTO_RING> pending_output;
    GameInput _last_received_input;
    GameInput last_sent_input;
    GameInput last_acked_input;
    uint32_t last_send_time = 0;
    uint32_t last_recv_time = 0;
    uint32_t shutdown_timeout = 0;
    bool disconnect_event_sent = false;
    uint32_t disconnect_timeout = 0;
    uint32_t disconnect_notify_start = 0;
    bool disconnect_notify_sent = false;

    uint16_t next_send_seq = 0;
    uint16_t next_recv_seq = 0;

    TimeSync timesync;

    RingBuffer<Event, UDP_PROTO_RING> event_queue;

    static constexpr int INPUT_LIMIT_NONE = 0x7FFFFFFF;
};
