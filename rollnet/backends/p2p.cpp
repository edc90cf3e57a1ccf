/*
 * Runs a rollback session over UDP: local inputs go into the Sync and out to each endpoint, while
 * received datagrams enter through on_msg, turn into endpoint events and are drained by do_poll
 * into the Sync. Once the session runs, a poll also corrects wrong predictions, works out the
 * confirmed frame and may suggest a pause to the host. local_connect_status ties these steps
 * together: per queue it holds the last known frame and whether the player left. Input calls are
 * refused until check_initial_sync has reported the session as running, and again while the Sync
 * reports a lost state.
 */
#include "rollnet/backends/p2p.h"

#include <string.h>

#include "rollnet/network/log.h"
#include "rollnet/network/platform.h"

#define P2P_CHECK(condition) ROLLNET_CHECK_IN("", "rollnet\\backends\\p2p", condition)

// Members are built in declaration order, so the Sync receives the address of local_connect_status
// before that array is constructed: it may keep the pointer but must not read through it yet.
// Moving sync.init into the body, after all members exist, keeps that rule.
Peer2PeerBackend::Peer2PeerBackend(const SessionCallbacks* cb, const char* gamename, uint16_t localport,
                                   int players, int isize, const RollnetTransport& transport)
    : callbacks(*cb), poll(transport.clock_ms, transport.context), sync(&local_connect_status[0]),
      udp(transport), input_size(isize), num_players(players) {
    SyncConfig config = {};
    config.num_players = num_players;
    config.input_size = input_size;
    config.callbacks = callbacks;
    config.num_prediction_frames = SYNC_PREDICTION_FRAMES;
    sync.init(config);

    udp.init(localport, &poll, this);

    // A last frame of -1 means no input yet. It holds the confirmed frame below 0 until each
    // connected queue has delivered something.
    for (int i = 0; i < ROLLNET_MAX_PLAYERS; i++) {
        local_connect_status[i] = ConnectStatus::connected_at(-1);
        last_local_input[i].init(GameInput::NullFrame, nullptr, input_size);
    }
    // The host hears of the session last, when the Sync, the socket and the per-queue state are
    // already set up.
    callbacks.begin(gamename);
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

// Handles count from 1 and queues from 0: with two players, handles 1 and 2 give queues 0 and 1,
// while 0 and 3 are refused. On failure *queue is left unwritten, so callers must test the result
// first.
SessionResult Peer2PeerBackend::player_handle_to_queue(PlayerHandle player, int* queue) const {
    int offset = player - 1;
    if (offset < 0 || offset >= num_players) return ROLLNET_ERROR_INVALID_PLAYER_HANDLE;
    *queue = offset;
    return ROLLNET_OK;
}

SessionResult Peer2PeerBackend::add_player(const SessionPlayer* player, PlayerHandle* handle) {
    if (!player || !handle) return ROLLNET_ERROR_INVALID_REQUEST;
    int queue = player->player_num - 1;
    // The queue number computed above is used only after this check has passed.
    if (player->player_num < 1 || player->player_num > num_players) return ROLLNET_ERROR_PLAYER_OUT_OF_RANGE;
    if (player->type == SESSION_PLAYER_REMOTE) {
        // The address comes from outside (the lobby): it must be a peer we can send to.
        uint32_t ip = 0;
        // The terminator has to be found inside the fixed array first, because the parser takes
        // the address as a C string and could otherwise read past its end.
        if (!memchr(player->address, '\0', sizeof player->address) ||
            !rollnet_parse_ipv4(player->address, &ip) || !rollnet_ipv4_is_unicast(ip)) {
            rollnet_log("refusing remote player %d: not a unicast IPv4 address.\n", player->player_num);
            return ROLLNET_ERROR_INVALID_REQUEST;
        }
    }
    *handle = queue_to_player_handle(queue);

    if (player->type == SESSION_PLAYER_REMOTE) {
        // A remote player added later puts the whole session back into the waiting state, so
        // inputs are refused until check_initial_sync finds every endpoint ready again.
        synchronizing = true;
        UdpProtocol& endpoint = endpoints[queue];
        endpoint.init(&udp, poll, queue, player->address, player->port, local_connect_status);
        // The size, timeouts and input limit are set before the handshake starts, so the endpoint
        // never exchanges messages without them.
        endpoint.set_expected_input_size(input_size);
        endpoint.set_disconnect_timeout(disconnect_timeout);
        endpoint.set_disconnect_notify_start(disconnect_notify_start);
        endpoint.set_input_limit(sync.last_frame_queue_can_take(queue));
        endpoint.synchronize();
    }
    return ROLLNET_OK;
}

// The checks come before any change, so a refused input leaves the queue, the connect status and
// the endpoints as they were. The host can offer the same frame again after
// ROLLNET_ERROR_PREDICTION_THRESHOLD.
SessionResult Peer2PeerBackend::add_local_input(PlayerHandle player, const void* values, int size) {
    if (sync.in_rollback()) return ROLLNET_ERROR_IN_ROLLBACK;
    if (synchronizing) return ROLLNET_ERROR_NOT_SYNCHRONIZED;
    int queue;
    SessionResult result = player_handle_to_queue(player, &queue);
    if (result != ROLLNET_OK) return result;
    if (sync.state_lost_frame() >= 0) return ROLLNET_ERROR_STATE_LOST;
    if (!values || size != input_size) return ROLLNET_ERROR_INVALID_REQUEST;

    // Every input of this call (the delay's filled frames included) goes into each running
    // endpoint's pending ring; a peer that never acknowledges must not overflow it.
    int last = last_local_input[queue].frame;
    // Example: the last stored frame is 101, the current frame 100 and the delay has been raised
    // to 5. The input lands on 105 and needs 4 places, for 102 to 105. With a delay lowered to 0,
    // stored is 100, which is not after 101, and needed stays 1.
    int stored = sync.get_frame_count() + sync.get_frame_delay(queue);
    int needed = last == GameInput::NullFrame || stored <= last ? 1 : stored - last;
    for (int i = 0; i < num_players; i++) {
        if (endpoints[i].is_initialized() && endpoints[i].is_running() &&
            endpoints[i].pending_output_room() < needed) {
            rollnet_log("Rejecting input: queue %d has too many inputs the peer has not acknowledged.\n", i);
            return ROLLNET_ERROR_PREDICTION_THRESHOLD;
        }
    }

    GameInput input;
    // The frame starts as NullFrame and is read back after the Sync has taken the input, since the
    // delay decides which frame it belongs to.
    input.init(GameInput::NullFrame, static_cast<const uint8_t*>(values), size);

    // Feed the input for the current frame into the synchronization layer.
    if (!sync.add_local_input(queue, input)) return ROLLNET_ERROR_PREDICTION_THRESHOLD;

    // A lowered delay dropped it: its frame is already covered.
    if (input.frame == GameInput::NullFrame) return ROLLNET_OK;

    // A raised delay made the queue repeat the previous input over the frames it skipped;
    // the peer gets those frames too, so that its copy of this player's stream has no gap.
    if (last != GameInput::NullFrame) {
        // With last at 101 and the input at 105, copies of the previous input go out as 102, 103
        // and 104. The receiving side checks that frames follow one another without a gap, so
        // these must leave before 105. The very first input has no predecessor and skips this
        // step.
        for (int f = last + 1; f < input.frame; f++) {
            GameInput filled = last_local_input[queue];
            filled.frame = f;
            rollnet_log("sending the delay's filled frame %d for local queue %d\n", f, queue);
            local_connect_status[queue].set_last_frame(f);
            for (int i = 0; i < num_players; i++)
                if (endpoints[i].is_initialized()) endpoints[i].send_input(filled);
        }
    }

    rollnet_log("setting local connect status for local queue %d to %d\n", queue, input.frame);
    // The status is raised before the send, so it already covers the frame being handed to the
    // endpoints.
    local_connect_status[queue].set_last_frame(input.frame);
    for (int i = 0; i < num_players; i++)
        if (endpoints[i].is_initialized()) endpoints[i].send_input(input);
    // Kept for the next call, which takes from it both the start of a possible gap and the input
    // to repeat.
    last_local_input[queue] = input;
    return ROLLNET_OK;
}

// The returned flags come from the Sync, and a caller that does not need them may pass null for
// disconnect_flags.
SessionResult Peer2PeerBackend::sync_input(void* values, int size, int* disconnect_flags) {
    if (synchronizing) return ROLLNET_ERROR_NOT_SYNCHRONIZED;
    if (sync.state_lost_frame() >= 0) return ROLLNET_ERROR_STATE_LOST;
    if (!values) return ROLLNET_ERROR_INVALID_REQUEST;
    int flags = sync.synchronize_inputs(values, size);
    if (disconnect_flags) *disconnect_flags = flags;
    return ROLLNET_OK;
}

// The frame counter moves before the poll, so the rollback check and the confirmed frame already
// work with the new frame number.
SessionResult Peer2PeerBackend::increment_frame() {
    rollnet_log("End of frame (%d)...\n", sync.get_frame_count());
    sync.increment_frame();
    do_poll(0);
    return ROLLNET_OK;
}

// Each endpoint is drained completely before the next one, which keeps one player's inputs in
// frame order.
void Peer2PeerBackend::poll_udp_protocol_events() {
    UdpProtocol::Event evt;
    for (int i = 0; i < num_players; i++)
        while (endpoints[i].get_event(evt))
            on_udp_protocol_peer_event(evt, i);
}

// The order matters: network events first, so that check_simulation sees the newest inputs, then
// confirmation, which must not run on a simulation that could not be corrected.
SessionResult Peer2PeerBackend::do_poll(int timeout_ms) {
    if (sync.in_rollback()) return ROLLNET_OK;

    // What each endpoint may hand over in this pump: no more than its queue can hold.
    for (int i = 0; i < num_players; i++)
        if (endpoints[i].is_initialized()) endpoints[i].set_input_limit(sync.last_frame_queue_can_take(i));
    poll.pump(0);
    poll_udp_protocol_events();

    // Events are handled even while synchronizing, since they are what ends that state. Everything
    // below needs a running session.
    if (synchronizing) return ROLLNET_OK;
    if (sync.state_lost_frame() >= 0) {
        report_lost_state();
        return ROLLNET_OK;
    }
    if (!sync.check_simulation()) {
        report_lost_state();
        return ROLLNET_OK;
    }

    // Notify all of our endpoints of their local frame number for their next connection
    // quality report.
    int current_frame = sync.get_frame_count();
    for (int i = 0; i < num_players; i++)
        endpoints[i].set_local_frame_number(current_frame + local_frame_delay);

    // The result stays at -1 while a connected queue has no input yet, and then nothing is
    // confirmed.
    int total_min_confirmed = confirm_frames();
    rollnet_log("last confirmed frame in p2p backend is %d.\n", total_min_confirmed);
    if (total_min_confirmed >= 0) {
        rollnet_log("setting confirmed frame in sync to %d.\n", total_min_confirmed);
        sync.set_last_confirmed_frame(total_min_confirmed);
    }

    // Send time-sync notifications if now is the proper time.
    if (current_frame > next_recommended_sleep) {
        int interval = 0;
        for (int i = 0; i < num_players; i++) {
            int recommended = endpoints[i].recommend_frame_delay();
            if (recommended > interval) interval = recommended;
        }
        if (interval > 0) {
            send_event(ROLLNET_EVENT_TIMESYNC, interval);
            next_recommended_sleep = current_frame + P2P_RECOMMENDATION_INTERVAL;
        }
    }
    // A nonzero timeout only selects a sleep of 1 ms; its size is not used.
    if (timeout_ms) rollnet_sleep_ms(1);
    return ROLLNET_OK;
}

// With last frames 60, 57 and 58 the result is 57, the newest frame for which every connected
// player's input is known.
int Peer2PeerBackend::confirm_frames() {
    int total_min_confirmed = P2P_CONFIRM_BOUND_NONE;
    for (int i = 0; i < num_players; i++) {
        bool queue_connected = true;
        // Each endpoint is asked only about its own queue, so a peer announces its own departure
        // here. Queues without a running endpoint count as connected.
        if (endpoints[i].is_running()) {
            int ignore;
            queue_connected = endpoints[i].get_peer_connect_status(i, &ignore);
        }
        // A disconnected queue is left out because its last frame no longer advances and would
        // hold back confirmation for good.
        if (!local_connect_status[i].disconnected() &&
            local_connect_status[i].last_frame() < total_min_confirmed)
            total_min_confirmed = local_connect_status[i].last_frame();
        rollnet_log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n",
                    !local_connect_status[i].disconnected(), local_connect_status[i].last_frame(),
                    total_min_confirmed);
        if (!queue_connected && !local_connect_status[i].disconnected()) {
            rollnet_log("disconnecting i %d by remote request.\n", i);
            // The minimum already includes this queue's last frame, so the cut never lies beyond
            // the input received from it.
            disconnect_player_queue(i, total_min_confirmed);
            if (sync.state_lost_frame() >= 0) return total_min_confirmed;
        }
        rollnet_log("  total_min_confirmed = %d.\n", total_min_confirmed);
    }
    return total_min_confirmed;
}

// The host's session event goes out before the event acts on the queue.
void Peer2PeerBackend::on_udp_protocol_peer_event(UdpProtocol::Event& evt, int queue) {
    on_udp_protocol_event(evt, queue_to_player_handle(queue));
    switch (evt.type) {
    case UdpProtocol::Event::Input:
        // Inputs still arriving after a disconnect are dropped; otherwise they would move the last
        // frame past the point where the player was cut off.
        if (!local_connect_status[queue].disconnected()) {
            int current_remote_frame = local_connect_status[queue].last_frame();
            int new_remote_frame = evt.u.input.input.frame;
            // The first input may carry any frame, since a delay of 3 makes the peer's stream
            // begin at frame 3. After that each frame must follow the previous one.
            P2P_CHECK(current_remote_frame == -1 || new_remote_frame == (current_remote_frame + 1));
            sync.add_remote_input(queue, evt.u.input.input);
            // Notify the other endpoints which frame we received from a peer.
            rollnet_log("setting remote connect status for queue %d to %d\n", queue, evt.u.input.input.frame);
            local_connect_status[queue].set_last_frame(evt.u.input.input.frame);
        }
        break;
    case UdpProtocol::Event::Disconnected:
        // The error for an already disconnected queue is ignored here, so a repeated event does
        // nothing more.
        disconnect_player(queue_to_player_handle(queue));
        break;
    default:
        break;
    }
}

void Peer2PeerBackend::on_udp_protocol_event(UdpProtocol::Event& evt, PlayerHandle handle) {
    switch (evt.type) {
    case UdpProtocol::Event::Connected:
        send_event(ROLLNET_EVENT_CONNECTED, handle);
        break;
    case UdpProtocol::Event::Synchronizing:
        send_event(ROLLNET_EVENT_SYNCHRONIZING, handle, evt.u.synchronizing.count, evt.u.synchronizing.total);
        break;
    case UdpProtocol::Event::Synchronized:
        send_event(ROLLNET_EVENT_SYNCHRONIZED, handle);
        // This endpoint may have been the last one the session was waiting for.
        check_initial_sync();
        break;
    case UdpProtocol::Event::NetworkInterrupted:
        send_event(ROLLNET_EVENT_INTERRUPTED, handle, evt.u.network_interrupted.disconnect_timeout);
        break;
    case UdpProtocol::Event::NetworkResumed:
        send_event(ROLLNET_EVENT_RESUMED, handle);
        break;
    default:
        break;
    }
}

// A queue without an endpoint counts as local. A remote queue is cut at the last frame received
// from it, which can roll the simulation back.
SessionResult Peer2PeerBackend::disconnect_player(PlayerHandle player) {
    int queue;
    SessionResult result = player_handle_to_queue(player, &queue);
    if (result != ROLLNET_OK) return result;
    if (local_connect_status[queue].disconnected()) return ROLLNET_ERROR_PLAYER_DISCONNECTED;

    if (!endpoints[queue].is_initialized()) {
        int current_frame = sync.get_frame_count();
        // The local player leaves: every remote queue ends here.
        rollnet_log("Disconnecting local player %d at frame %d by user request.\n", queue, current_frame);
        // The cut is the current frame, so disconnect_player_queue sees nothing to replay.
        for (int i = 0; i < num_players; i++)
            if (endpoints[i].is_initialized() && !local_connect_status[i].disconnected())
                disconnect_player_queue(i, current_frame);
    } else {
        rollnet_log("Disconnecting queue %d at frame %d by user request.\n", queue,
                    local_connect_status[queue].last_frame());
        disconnect_player_queue(queue, local_connect_status[queue].last_frame());
    }
    return ROLLNET_OK;
}

void Peer2PeerBackend::disconnect_player_queue(int queue, int syncto) {
    int framecount = sync.get_frame_count();
    endpoints[queue].disconnect();
    rollnet_log("Changing queue %d local connect status for last frame from %d to %d on disconnect request "
                "(current: %d).\n",
                queue, local_connect_status[queue].last_frame(), syncto, framecount);
    // Both values must be in place before the rollback, because the Sync holds a pointer to this
    // array and the replayed frames have to see the player as gone.
    local_connect_status[queue].set_disconnected(true);
    local_connect_status[queue].set_last_frame(syncto);

    if (syncto < framecount) {
        rollnet_log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue,
                    syncto);
        roll_back_after_disconnect(queue, syncto);
        rollnet_log("finished adjusting simulation.\n");
    }
    send_event(ROLLNET_EVENT_DISCONNECTED, queue_to_player_handle(queue));
    // A player who leaves during the handshake must not keep the others waiting.
    check_initial_sync();
}

void Peer2PeerBackend::roll_back_after_disconnect(int queue, int syncto) {
    (void)queue;
    // Frames after syncto run again with that player's input zero. A wrong prediction still
    // waiting for its rollback (inputs of this very poll) must be corrected too, so go back
    // to whichever comes first; a player that never sent a frame goes back to frame 0.
    int seek_to = syncto;
    // Example: the player is cut at 57, the current frame is 60 and another queue has a wrong
    // prediction at 55, so the simulation goes back to 55.
    for (int i = 0; i < num_players; i++) {
        int incorrect = sync.get_first_incorrect_frame(i);
        if (incorrect != GameInput::NullFrame && incorrect < seek_to) seek_to = incorrect;
    }
    if (seek_to < 0) seek_to = 0;
    // This covers a player who leaves before the first frame: -1 becomes 0, and at frame 0 there
    // is nothing to run again.
    if (seek_to >= sync.get_frame_count()) return;
    if (!sync.adjust_simulation(seek_to)) report_lost_state();
}

// Several paths meet here, and the flag lets the host receive the event only once per session.
void Peer2PeerBackend::report_lost_state() {
    if (state_lost_reported) return;
    state_lost_reported = true;
    rollnet_log("cannot roll back to frame %d: its state was not kept. the session stops.\n",
                sync.state_lost_frame());
    send_event(ROLLNET_EVENT_STATE_LOST, sync.state_lost_frame());
}

void Peer2PeerBackend::check_initial_sync() {
    if (!synchronizing) return;
    // If we have any endpoints still synchronizing, keep waiting.
    for (int i = 0; i < num_players; i++)
        if (endpoints[i].is_initialized() && !endpoints[i].is_synchronized() &&
            !local_connect_status[i].disconnected())
            return;
    // The flag is cleared after the callback returns, so input calls made from inside the running
    // event are still refused.
    send_event(ROLLNET_EVENT_RUNNING);
    synchronizing = false;
}

// The event lives on this stack frame; a host that needs it after the callback has to copy it.
void Peer2PeerBackend::send_event(int code, int word0, int word1, int word2) {
    SessionEvent event = {code, {word0, word1, word2}};
    callbacks.on_event(&event);
}

// The first endpoint that recognizes the sender takes the datagram, and one from an unknown
// address is dropped.
void Peer2PeerBackend::on_msg(const RollnetAddress& from, const uint8_t* bytes, int length) {
    for (int i = 0; i < num_players; i++) {
        if (endpoints[i].handles_msg(from)) {
            endpoints[i].on_msg(bytes, length);
            return;
        }
    }
}

SessionResult Peer2PeerBackend::set_frame_delay(PlayerHandle player, int delay) {
    int queue;
    SessionResult result = player_handle_to_queue(player, &queue);
    if (result != ROLLNET_OK) return result;
    if (delay < 0 || delay > ROLLNET_MAX_FRAME_DELAY) return ROLLNET_ERROR_INVALID_REQUEST;
    sync.set_frame_delay(queue, delay);
    // Only a queue without an endpoint changes the delay that do_poll adds to the frame number
    // given to the endpoints.
    if (!endpoints[queue].is_initialized()) local_frame_delay = delay;
    return ROLLNET_OK;
}

// The value is stored as well as applied, because add_player hands it to endpoints created later.
SessionResult Peer2PeerBackend::set_disconnect_timeout(int timeout) {
    disconnect_timeout = timeout;
    for (int i = 0; i < num_players; i++)
        if (endpoints[i].is_initialized()) endpoints[i].set_disconnect_timeout(disconnect_timeout);
    return ROLLNET_OK;
}

SessionResult Peer2PeerBackend::set_disconnect_notify_start(int timeout) {
    disconnect_notify_start = timeout;
    for (int i = 0; i < num_players; i++)
        if (endpoints[i].is_initialized()) endpoints[i].set_disconnect_notify_start(disconnect_notify_start);
    return ROLLNET_OK;
}

SessionResult Peer2PeerBackend::get_network_stats(SessionStats* stats, PlayerHandle player) {
    int queue;
    SessionResult result = player_handle_to_queue(player, &queue);
    if (result != ROLLNET_OK) return result;
    if (!stats) return ROLLNET_ERROR_INVALID_REQUEST;
    // Zeroed first, so fields the endpoint does not fill do not keep the caller's old contents.
    memset(stats, 0, sizeof *stats);
    endpoints[queue].get_network_stats(stats);
    return ROLLNET_OK;
}

SessionResult Peer2PeerBackend::get_confirmed_frame(int* frame) {
    if (!frame) return ROLLNET_ERROR_INVALID_REQUEST;
    *frame = sync.get_last_confirmed_frame();
    return ROLLNET_OK;
}
