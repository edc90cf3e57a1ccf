#pragma once
// The peer-to-peer session: one input queue per player, the remote players reached through
// one peer endpoint each over the UDP layer. It owns the Sync that keeps saved states and
// runs rollbacks, decides which frames are confirmed, turns endpoint events into the host's
// session events and handles disconnections. Single-threaded: every operation, callback and
// hook runs on the host's thread. increment_frame polls; a rollback re-enters sync_input and
// increment_frame through the host's advance callback, and do_poll returns at once then.

#include "rollnet/game_input.h"
#include "rollnet/network/poll.h"
#include "rollnet/network/udp.h"
#include "rollnet/network/udp_proto.h"
#include "rollnet/session.h"
#include "rollnet/sync.h"

enum {
    P2P_CONFIRM_BOUND_NONE = 251658239, // 0x0EFFFFFF: no player limits the confirmed frame
    P2P_RECOMMENDATION_INTERVAL = 240,  // frames between two time-sync events
    P2P_DEFAULT_DISCONNECT_TIMEOUT = 5000,
    P2P_DEFAULT_DISCONNECT_NOTIFY_START = 750,
};

class Peer2PeerBackend : public RollnetSession, public IPollSink, public Udp::Callbacks {
  public:
    Peer2PeerBackend(const SessionCallbacks* cb, const char* gamename, uint16_t localport, int num_players,
                     int input_size, const RollnetTransport& transport);
    ~Peer2PeerBackend() override;

    SessionResult do_poll(int timeout_ms) override;
    SessionResult add_player(const SessionPlayer* player, PlayerHandle* handle) override;
    SessionResult add_local_input(PlayerHandle player, const void* values, int size) override;
    SessionResult sync_input(void* values, int size, int* disconnect_flags) override;
    SessionResult increment_frame() override;
    SessionResult disconnect_player(PlayerHandle handle) override;
    SessionResult get_network_stats(SessionStats* stats, PlayerHandle handle) override;
    SessionResult get_confirmed_frame(int* frame) override;
    SessionResult set_frame_delay(PlayerHandle player, int delay) override;
    SessionResult set_disconnect_timeout(int timeout) override;
    SessionResult set_disconnect_notify_start(int timeout) override;

    virtual void on_sync_event(int code) { (void)code; }
    virtual void on_udp_protocol_event(UdpProtocol::Event& e, PlayerHandle handle);
    virtual void on_udp_protocol_peer_event(UdpProtocol::Event& e, int queue);

    void on_msg(const RollnetAddress& from, const uint8_t* bytes, int length) override;

  private:
    SessionResult player_handle_to_queue(PlayerHandle player, int* queue) const;
    PlayerHandle queue_to_player_handle(int queue) const { return queue + 1; }
    void disconnect_player_queue(int queue, int syncto);
    void check_initial_sync();
    void roll_back_after_disconnect(int queue, int syncto);
    void report_lost_state();
    void send_event(int code, int word0 = 0, int word1 = 0, int word2 = 0);
    void poll_udp_protocol_events();
    // The smallest last frame over the queues not disconnected (P2P_CONFIRM_BOUND_NONE when
    // none is); disconnects the queues whose peer says it left.
    int confirm_frames();

    SessionCallbacks callbacks;
    Poll poll;
    Sync sync;
    Udp udp;
    UdpProtocol endpoints[ROLLNET_MAX_PLAYERS];
    int input_size;
    bool synchronizing = true;
    int num_players;
    int next_recommended_sleep = 0;
    int disconnect_timeout = P2P_DEFAULT_DISCONNECT_TIMEOUT;
    int disconnect_notify_start = P2P_DEFAULT_DISCONNECT_NOTIFY_START;
    ConnectStatus local_connect_status[ROLLNET_MAX_PLAYERS];
    GameInput last_local_input[ROLLNET_MAX_PLAYERS];
    int local_frame_delay = 0;
    bool state_lost_reported = false;
};
