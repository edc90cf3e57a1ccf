/*
 * Runs the connection to one remote peer: handshake, delta-coded inputs with acknowledgements,
 * round-trip measurement, timeouts and shutdown. Outgoing messages pass through send_msg, which
 * stamps and queues them, and pump_send_queue, which encodes and sends them; incoming ones pass
 * through on_msg, which filters by magic and sequence before calling a handler. Results reach the
 * owner as events taken with get_event. on_loop_poll drives the timers according to current_state.
 * init must come first, then synchronize; a null udp marks an endpoint that is not in use or has
 * shut down.
 */
#include "rollnet/network/udp_proto.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "rollnet/bitvector.h"
#include "rollnet/network/log.h"
#include "rollnet/network/platform.h"

// The do-while wrapper makes the check a single statement, so it can stand in an if without
// braces. It uses check_failed and therefore works only inside member functions.
#define PROTO_CHECK(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition)) check_failed(#condition, __LINE__);                                                \
    } while (0)

namespace {

// Unsigned subtraction keeps the result right when the millisecond clock wraps: from 0xFFFFFFF0 to
// 0x10 is 32 ms.
bool elapsed_more_than(uint32_t now, uint32_t since, uint32_t interval) {
    return now - since > interval;
}

// The value arrives in 64 bits so that a caller's sum is clamped before it is narrowed; lo and hi
// must themselves fit an int.
int clamp_int(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

} // namespace

UdpProtocol::UdpProtocol() {
    _last_received_input.init(GameInput::NullFrame, nullptr, 1);
    last_sent_input.init(GameInput::NullFrame, nullptr, 1);
    last_acked_input.init(GameInput::NullFrame, nullptr, 1);
    // Starting at frame -1 lets the maximum taken in on_input accept any reported frame from 0 up.
    for (ConnectStatus& status : peer_connect_status)
        status = ConnectStatus::connected_at(-1);

    // Test settings: a send delay and packets sent out of order.
    send_latency = rollnet_env_int("rollnet.network.delay");
    oop_percent = rollnet_env_int("rollnet.oop.percent");
    // A negative delay would turn into a huge unsigned modulus in pump_send_queue.
    if (send_latency < 0) send_latency = 0;
    if (oop_percent < 0) oop_percent = 0;
}

UdpProtocol::~UdpProtocol() {
    clear_send_queue();
}

// The queue entries and the out-of-order slot own their messages, so this is where packets that
// were never sent are released.
void UdpProtocol::clear_send_queue() {
    while (!send_queue.empty()) {
        delete send_queue.front().msg;
        send_queue.pop();
    }
    delete oo_packet.msg;
    // A null msg means the slot is free; pump_send_queue tests it before holding back another
    // packet.
    oo_packet.msg = nullptr;
}

void UdpProtocol::check_failed(const char* condition, int line) {
    rollnet_component_check_failed("udpproto", queue, condition, "rollnet\\network\\udp_proto", line);
}

void UdpProtocol::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    rollnet_log_component_v("udpproto", queue, format, args);
    va_end(args);
}

void UdpProtocol::log_msg(const char* prefix, const UdpMsg& msg) {
    // Leaving early spares the formatting work when the log is off.
    if (!rollnet_log_enabled()) return;
    char text[160];
    msg.log_text(text, sizeof text, prefix);
    // The text goes through "%s" so that it is not itself read as a format string.
    log("%s", text);
}

void UdpProtocol::log_event(const char* prefix, const Event& evt) {
    if (evt.type == Event::Synchronized) log("%s (event: Synchronzied).\n", prefix);
}

uint32_t UdpProtocol::random32() const {
    return udp ? udp->random32() : rollnet_random32();
}

uint32_t UdpProtocol::now() const {
    // The clock has its own pointer because udp becomes null at shutdown; times taken before and
    // after that still come from the same clock.
    return clock_source ? clock_source->now() : rollnet_clock_ms();
}

// Binds the endpoint to its peer and registers it with the poll, without sending anything;
// synchronize starts the traffic. connect_status is kept as a pointer and read at each input
// message, so it must outlive the endpoint's use.
void UdpProtocol::init(Udp* udp_layer, Poll& poll, int queue_index, const char* ip, uint16_t port,
                       ConnectStatus* connect_status) {
    udp = udp_layer;
    clock_source = udp_layer;
    queue = queue_index;
    local_connect_status = connect_status;

    uint32_t address = 0;
    PROTO_CHECK(rollnet_parse_ipv4(ip, &address));
    peer_addr.ip = address;
    peer_addr.port = port;

    // The magic and the sync nonces are what keeps strangers' packets out: both come from
    // the system's cryptographic random source (or the transport's, in tests).
    do {
        // Zero is redrawn because remote_magic uses 0 for "not learned yet": a peer with magic 0
        // could never get past the filter in on_msg.
        magic = static_cast<uint16_t>(random32());
    } while (magic == 0);
    // Poll offers no way to remove a sink, so the endpoint must live as long as the poll is
    // pumped.
    poll.register_loop(this);
}

// Starts the handshake from its first round trip. Without init there is no UDP layer and the call
// does nothing.
void UdpProtocol::synchronize() {
    if (!udp) return;
    current_state = Syncing;
    sync_state.roundtrips_remaining = UDP_PROTO_NUM_SYNC_PACKETS;
    send_sync_request();
}

// Gives the peer's view of a player as merged by on_input, and returns true while that player is
// connected. id is not checked here and must be below UDP_MSG_MAX_PLAYERS.
bool UdpProtocol::get_peer_connect_status(int id, int* frame) const {
    *frame = peer_connect_status[id].last_frame();
    return !peer_connect_status[id].disconnected();
}

// Outside Running the input is not queued, but a message still goes out with the acknowledgement,
// the connect status and, after disconnect(), the disconnect request.
void UdpProtocol::send_input(const GameInput& input) {
    if (!udp) return;
    if (current_state == Running) {
        // Remember both sides' frame advantages for time sync, then queue the input.
        timesync.advance_frame(input, local_frame_advantage, remote_frame_advantage);
        // Frames must be pushed in unbroken order, since a message names only its first frame and
        // the receiver counts up from there. The ring must have room.
        pending_output.push(input);
    }
    send_pending_output();
}

// Sends the unacknowledged inputs, oldest first, in one message. Since they are repeated until
// acknowledged, a lost packet needs no handling of its own. Each frame is stored as its difference
// from the one before, and the first as its difference from last_acked_input.
void UdpProtocol::send_pending_output() {
    UdpMsg* msg = new UdpMsg(UdpMsg::Input);
    int offset = 0;

    if (!pending_output.empty()) {
        GameInput& first = pending_output.front();
        msg->u.input.start_frame = first.frame;
        msg->u.input.input_size = static_cast<uint8_t>(first.size);
        // The first frame is a delta against last_acked_input, so it must directly follow it; any
        // other base would make the peer rebuild wrong inputs.
        PROTO_CHECK(last_acked_input.frame == -1 || last_acked_input.frame + 1 == msg->u.input.start_frame);

        const GameInput* last = &last_acked_input;
        for (int i = 0; i < pending_output.size(); i++) {
            GameInput& current = pending_output.item(i);
            bool changed = memcmp(current.bits, last->bits, static_cast<size_t>(current.size)) != 0;
            int changed_bits = 0;
            if (changed)
                for (int j = 0; j < current.size * 8; j++)
                    changed_bits += current.value(j) != last->value(j);
            // The stream must stay below MAX_COMPRESSED_BITS: frames that do not fit go in a
            // later message, once the peer has acknowledged the first ones.
            if (offset + 1 + changed_bits * (2 + BITVECTOR_NIBBLE_SIZE) >= MAX_COMPRESSED_BITS) break;
            if (changed) {
                for (int j = 0; j < current.size * 8; j++) {
                    // The index is written in BITVECTOR_NIBBLE_SIZE bits, so a larger one would be
                    // cut and name another button.
                    PROTO_CHECK(j < (1 << BITVECTOR_NIBBLE_SIZE));
                    if (current.value(j) != last->value(j)) {
                        bitvector_set_bit(msg->u.input.bits, &offset);
                        if (current.value(j))
                            bitvector_set_bit(msg->u.input.bits, &offset);
                        else
                            bitvector_clear_bit(msg->u.input.bits, &offset);
                        bitvector_write_nibblet(msg->u.input.bits, j, &offset);
                    }
                }
            }
            // The closing 0 is all that an unchanged frame costs.
            bitvector_clear_bit(msg->u.input.bits, &offset);
            // The next delta is taken against this frame, as the receiver applies its changes on
            // top of it too.
            last = &current;
            last_sent_input = current;
        }
    } else {
        // With nothing pending the message has no stream, but it still delivers the
        // acknowledgement, the disconnect flag and the connect status.
        msg->u.input.start_frame = 0;
        msg->u.input.input_size = 0;
    }

    // This names the last frame received, not the next one wanted; drop_acknowledged on the other
    // side counts on that.
    msg->u.input.ack_frame = _last_received_input.frame;
    msg->u.input.disconnect_requested = current_state == Disconnected;
    msg->u.input.num_bits = static_cast<uint16_t>(offset);
    PROTO_CHECK(offset < MAX_COMPRESSED_BITS);
    // Four entries are copied whatever the number of players, so the array behind
    // local_connect_status must have at least UDP_MSG_MAX_PLAYERS elements.
    if (local_connect_status)
        memcpy(msg->u.input.peer_connect_status, local_connect_status,
               sizeof msg->u.input.peer_connect_status);
    else
        memset(msg->u.input.peer_connect_status, 0, sizeof msg->u.input.peer_connect_status);
    send_msg(msg);
}

void UdpProtocol::send_sync_request() {
    // Each request draws a new number and replaces the old one, so a late reply to an earlier
    // request no longer matches in on_sync_reply.
    sync_state.random = random32() & 0xFFFF;
    UdpMsg* msg = new UdpMsg(UdpMsg::SyncRequest);
    msg->u.sync_request.random_request = sync_state.random;
    send_msg(msg);
    // Restarts the retry timer that on_loop_poll checks while syncing.
    sync_state.request_time = now();
    sync_state.request_sent = true;
}

// Takes ownership of msg, which must come from new: it is deleted here when the queue is full,
// otherwise after it is sent or when the queue is cleared.
void UdpProtocol::send_msg(UdpMsg* msg) {
    log_msg("send", *msg);
    uint32_t t = now();
    packets_sent++;
    last_send_time = t;
    bytes_sent += msg->packet_size();

    msg->hdr.magic = magic;
    // The 16-bit number wraps from 65535 to 0; on_msg compares the distance between numbers, so
    // the wrap does no harm.
    msg->hdr.sequence_number = next_send_seq++;

    if (send_queue.full()) {
        // Only reachable with the test send delay: losing a packet is what the protocol
        // recovers from anyway.
        if (!send_queue_full_logged)
            log("send queue full: dropping packets from seq %d.\n", msg->hdr.sequence_number);
        send_queue_full_logged = true;
        delete msg;
    } else {
        send_queue.push(QueueEntry{t, peer_addr, msg});
    }
    // Without the test settings the packet leaves and is deleted within this call, so a caller
    // must not touch msg afterwards.
    pump_send_queue();
}

void UdpProtocol::send_wire(const RollnetAddress& to, const UdpMsg& msg) {
    PROTO_CHECK(to.ip != 0);
    uint8_t wire[UDP_MSG_MAX_WIRE_SIZE];
    // A message that cannot be encoded gives length 0 and is not sent.
    int length = msg.encode(wire, sizeof wire);
    if (length > 0 && udp) udp->send_to(wire, length, 0, to);
}

// Sends queued packets in order and stops at the first that is still being held, so the delay
// alone does not reorder them. Only the out-of-order setting lets a packet be overtaken.
void UdpProtocol::pump_send_queue() {
    uint32_t t = now();
    while (!send_queue.empty()) {
        QueueEntry& entry = send_queue.front();
        if (send_latency) {
            // Test setting: hold every packet for about the latency, with a little jitter.
            int jitter = (send_latency * 2 / 3) +
                         static_cast<int>(random32() % static_cast<uint32_t>(send_latency)) / 3;
            if (static_cast<int32_t>(t - entry.queue_time) < jitter) break;
        }
        // Only one packet at a time is held back, for less than ten times the latency plus a
        // second.
        if (oop_percent && !oo_packet.msg && static_cast<int>(random32() % 100) < oop_percent) {
            int delay = static_cast<int>(random32() % static_cast<uint32_t>(send_latency * 10 + 1000));
            log("creating rogue oop (seq: %d  delay: %d)\n", entry.msg->hdr.sequence_number, delay);
            oo_packet.send_time = t + static_cast<uint32_t>(delay);
            // Ownership moves to the slot, so the pop below removes the entry without deleting its
            // message.
            oo_packet.msg = entry.msg;
            oo_packet.dest_addr = entry.dest_addr;
        } else {
            send_wire(entry.dest_addr, *entry.msg);
            delete entry.msg;
        }
        send_queue.pop();
    }
    // The signed difference works across a clock wrap and turns positive once the send time has
    // passed.
    if (oo_packet.msg && static_cast<int32_t>(t - oo_packet.send_time) > 0) {
        log("sending rogue oop!");
        send_wire(oo_packet.dest_addr, *oo_packet.msg);
        delete oo_packet.msg;
        oo_packet.msg = nullptr;
    }
}

// Matches both address and port. After shutdown udp is null, so the endpoint no longer claims any
// packet.
bool UdpProtocol::handles_msg(const RollnetAddress& from) const {
    return udp && peer_addr == from;
}

// Drops what cannot be decoded, then filters, dispatches, and finally updates the sequence window
// and the receive time. The last two need the handler to have run: the final sync reply sets
// remote_magic there, and only a handled packet counts as a sign of life.
void UdpProtocol::on_msg(const uint8_t* bytes, int length) {
    UdpMsg msg;
    if (!UdpMsg::decode(bytes, length, &msg)) return;

    uint8_t type = msg.hdr.type;
    if (type != UdpMsg::SyncRequest && type != UdpMsg::SyncReply) {
        // Until the handshake has taught us the peer's magic, nothing but sync messages can
        // be the peer's.
        if (remote_magic == 0 || msg.hdr.magic != remote_magic) {
            log_msg("recv rejecting", msg);
            return;
        }
        // The distance from the last accepted number wraps at 16 bits: from 65534 to 2 it is 4 and
        // passes, from 7 back to 5 it is 65534 and the packet is dropped. A repeated number gives
        // 0 and passes, so handlers must cope with duplicates.
        uint16_t skipped = static_cast<uint16_t>(msg.hdr.sequence_number - next_recv_seq);
        if (skipped > 32768) {
            log("dropping out of order packet (seq: %d, last seq:%d)\n", msg.hdr.sequence_number,
                next_recv_seq);
            return;
        }
    }
    log_msg("recv", msg);

    bool handled = false;
    switch (type) {
    case UdpMsg::SyncRequest:
        handled = on_sync_request(msg);
        break;
    case UdpMsg::SyncReply:
        handled = on_sync_reply(msg);
        break;
    case UdpMsg::Input:
        handled = on_input(msg);
        break;
    case UdpMsg::QualityReport:
        handled = on_quality_report(msg);
        break;
    case UdpMsg::QualityReply:
        handled = on_quality_reply(msg);
        break;
    case UdpMsg::KeepAlive:
        handled = on_keep_alive(msg);
        break;
    case UdpMsg::InputAck:
        handled = on_input_ack(msg);
        break;
    default:
        handled = on_invalid(msg);
        break;
    }
    // Only the peer's own packets move the window: a sync message that anyone at its address
    // can send (a stranger, stray bytes) would otherwise make the peer's next packets look old.
    if (remote_magic != 0 && msg.hdr.magic == remote_magic) next_recv_seq = msg.hdr.sequence_number;
    if (handled) {
        last_recv_time = now();
        // NetworkResumed is queued only after a NetworkInterrupted, and clearing the flag lets a
        // later silence be reported again.
        if (disconnect_notify_sent && current_state == Running) {
            queue_event(Event(Event::NetworkResumed));
            disconnect_notify_sent = false;
        }
    }
}

bool UdpProtocol::on_invalid(const UdpMsg& msg) {
    (void)msg;
    // decode already refuses the types without a case in on_msg.
    return false;
}

bool UdpProtocol::on_sync_request(const UdpMsg& msg) {
    // Until a magic is learned, a request from the peer's address is answered whatever its magic.
    // The state is not tested, because the peer may still be syncing after this side has finished.
    if (remote_magic != 0 && msg.hdr.magic != remote_magic) {
        log("Ignoring sync request from unknown endpoint (%d != %d).\n", msg.hdr.magic, remote_magic);
        return false;
    }
    UdpMsg* reply = new UdpMsg(UdpMsg::SyncReply);
    reply->u.sync_reply.random_reply = msg.u.sync_request.random_request;
    send_msg(reply);
    return true;
}

// Counts one round trip per matching reply. The last one switches to Running and fixes the peer's
// magic; the others report progress and send the next request at once.
bool UdpProtocol::on_sync_reply(const UdpMsg& msg) {
    if (current_state != Syncing) {
        log("Ignoring SyncReply while not synching.\n");
        // A late reply still counts as a sign of life when it carries the peer's magic.
        return msg.hdr.magic == remote_magic;
    }
    if (msg.u.sync_reply.random_reply != sync_state.random) {
        log("sync reply %d != %d.  Keep looking...\n", msg.u.sync_reply.random_reply, sync_state.random);
        return false;
    }
    // Connected is reported once, at the first matching reply, ahead of the progress events.
    if (!connected) {
        queue_event(Event(Event::Connected));
        connected = true;
    }
    log("Checking sync state (%d round trips remaining).\n", sync_state.roundtrips_remaining);
    if (--sync_state.roundtrips_remaining == 0) {
        log("Synchronized!\n");
        queue_event(Event(Event::Synchronized));
        current_state = Running;
        // on_loop_poll takes a zero time as due, so the cleared timers make the first pass in
        // Running send inputs and a quality report without waiting.
        running_state = {};
        _last_received_input.frame = -1;
        // From here on_msg lets the other message types through, but only with this magic.
        remote_magic = msg.hdr.magic;
    } else {
        Event evt(Event::Synchronizing);
        evt.u.synchronizing.total = UDP_PROTO_NUM_SYNC_PACKETS;
        // The counter has already been lowered, so the first matching reply reports a count of 1.
        evt.u.synchronizing.count =
            UDP_PROTO_NUM_SYNC_PACKETS - static_cast<int>(sync_state.roundtrips_remaining);
        queue_event(evt);
        send_sync_request();
    }
    return true;
}

// Handles the peer's connection state, then the input stream, then the acknowledgement. New frames
// are rebuilt in _last_received_input and queued as events; frames already received are only read
// past.
bool UdpProtocol::on_input(const UdpMsg& msg) {
    // A peer that disconnected itself says so in its acknowledgement word.
    if (msg.u.input.disconnect_requested) {
        if (current_state != Disconnected && !disconnect_event_sent) {
            log("Disconnecting endpoint on remote request.\n");
            queue_event(Event(Event::Disconnected));
            // The timeout in on_loop_poll tests the same flag, so the owner gets a single
            // Disconnected event.
            disconnect_event_sent = true;
        }
    } else {
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; i++) {
            const ConnectStatus& remote = msg.u.input.peer_connect_status[i];
            ConnectStatus& merged = peer_connect_status[i];
            // The merged status moves one way: a player once seen as disconnected stays so, and
            // the last frame only grows. With 10 known, a report of 8 leaves 10.
            bool disconnected = merged.disconnected() || remote.disconnected();
            int last = merged.last_frame() > remote.last_frame() ? merged.last_frame() : remote.last_frame();
            merged.set_last_frame(last);
            merged.set_disconnected(disconnected);
        }
    }

    if (!msg.input_holds_together(expected_input_size, _last_received_input.frame)) {
        log("dropping an input packet that does not hold together (start %d, %d bits, size %d).\n",
            msg.u.input.start_frame, msg.u.input.num_bits, msg.u.input.input_size);
        // Returning false keeps last_recv_time as it was, so such packets do not hold off the
        // disconnect timeout.
        return false;
    }

    int last_received_frame_number = _last_received_input.frame;
    if (msg.u.input.num_bits) {
        int offset = 0;
        const uint8_t* bits = msg.u.input.bits;
        int num_bits = msg.u.input.num_bits;
        int current_frame = msg.u.input.start_frame;

        _last_received_input.size = msg.u.input.input_size;
        // The first message sets the base: a start frame of 3 makes this 2, so frame 3 counts as
        // the next one.
        if (_last_received_input.frame < 0) _last_received_input.frame = msg.u.input.start_frame - 1;

        // A message may bring more frames than the events ring or the session's queue can take
        // now; the rest stays unacknowledged and comes again. The ring keeps room for the
        // other events one pump can bring (disconnected, resumed, interrupted).
        int64_t last_allowed = static_cast<int64_t>(_last_received_input.frame) +
                               (event_queue.capacity() - event_queue.size() - UDP_PROTO_EVENTS_KEPT_FREE);
        // With last frame 20 and 8 slots left after the reserve, frames up to 28 are allowed, or
        // fewer if the session's limit is lower.
        if (last_allowed > input_limit_frame) last_allowed = input_limit_frame;

        // Every frame is parsed to move the offset, but only new ones change _last_received_input.
        // If the last frame is 12 and the message starts at 10, frames 10 to 12 are skipped, as
        // their changes are already in the state, and 13 is applied on top.
        while (offset < num_bits) {
            PROTO_CHECK(current_frame <= (_last_received_input.frame + 1));
            bool use_inputs = current_frame == _last_received_input.frame + 1;
            if (use_inputs && current_frame > last_allowed) {
                log("holding back frames from %d: no room for them yet.\n", current_frame);
                // Stopping between frames leaves the state whole. The acknowledgement then names
                // the last frame taken, so the peer keeps sending the rest.
                break;
            }
            // The loop has no bound of its own; input_holds_together has established that every
            // frame ends with a 0 inside the stream.
            while (bitvector_read_bit(bits, &offset)) {
                int on = bitvector_read_bit(bits, &offset);
                int button = bitvector_read_nibblet(bits, &offset);
                if (use_inputs) {
                    if (on)
                        _last_received_input.set(button);
                    else
                        _last_received_input.clear(button);
                }
            }
            PROTO_CHECK(offset <= num_bits);

            if (use_inputs) {
                _last_received_input.frame = current_frame;
                Event evt(Event::Input);
                // The event carries the full rebuilt input, not its changes.
                evt.u.input.input = _last_received_input;
                // A new frame puts off the resend in on_loop_poll.
                running_state.last_input_recv_time = now();
                if (rollnet_log_enabled()) {
                    char desc[1024];
                    _last_received_input.desc(desc, sizeof desc, false);
                    log("Sending frame %d to emu queue %d (%s).\n", current_frame, queue, desc);
                }
                queue_event(evt);
            } else {
                log("Skipping past frame:(%d) current is %d.\n", current_frame, _last_received_input.frame);
            }
            current_frame++;
        }
    }
    PROTO_CHECK(_last_received_input.frame >= last_received_frame_number);

    drop_acknowledged(msg.u.input.ack_frame);
    return true;
}

void UdpProtocol::drop_acknowledged(int ack_frame) {
    // The comparison is strict, so the acknowledged frame itself stays: acknowledging 12 drops up
    // to 11, makes 11 the delta base and lets the next message start at 12, which the peer skips.
    // An older or negative acknowledgement drops nothing.
    while (!pending_output.empty() && pending_output.front().frame < ack_frame) {
        log("Throwing away pending output frame %d\n", pending_output.front().frame);
        last_acked_input = pending_output.front();
        pending_output.pop();
    }
}

bool UdpProtocol::on_input_ack(const UdpMsg& msg) {
    drop_acknowledged(msg.u.input_ack.ack_frame);
    return true;
}

bool UdpProtocol::on_quality_report(const UdpMsg& msg) {
    UdpMsg* reply = new UdpMsg(UdpMsg::QualityReply);
    // The sender's own clock value goes back unchanged, so the two clocks need not agree.
    reply->u.quality_reply.pong = msg.u.quality_report.ping;
    send_msg(reply);
    // send_input hands this to the time sync together with the local advantage.
    remote_frame_advantage = msg.u.quality_report.frame_advantage;
    return true;
}

bool UdpProtocol::on_quality_reply(const UdpMsg& msg) {
    // Only a reply to a report we sent measures anything; a duplicate or a made-up echo
    // leaves the round trip as it was.
    uint32_t pong = msg.u.quality_reply.pong;
    for (int i = 0; i < UDP_PROTO_PINGS_KEPT; i++) {
        if (ping_awaited[i] && pings[i] == pong) {
            // Clearing the slot makes a second copy of the same reply match nothing.
            ping_awaited[i] = false;
            // The difference is taken in 32 bits before it is widened, so it holds across a clock
            // wrap: sent at 0xFFFFFFF0 and answered at 0x20 gives 48 ms.
            round_trip_ms = clamp_int(static_cast<int64_t>(now() - pong), 0, UDP_PROTO_MAX_ROUND_TRIP);
            return true;
        }
    }
    log("ignoring a quality reply to no report of ours (%u).\n", pong);
    // An unmatched reply still passed the magic check in on_msg, so it counts as a sign of life.
    return true;
}

bool UdpProtocol::on_keep_alive(const UdpMsg& msg) {
    (void)msg;
    return true;
}

// kbytes_per_s is as old as the last update_network_stats pass, and receive_queue is always
// reported as 0.
void UdpProtocol::get_network_stats(SessionStats* s) const {
    s->pending_inputs = pending_output.size();
    s->receive_queue = 0;
    s->round_trip_ms = round_trip_ms;
    s->kbytes_per_s = kbytes_per_s;
    s->local_advantage = local_frame_advantage;
    s->remote_advantage = remote_frame_advantage;
}

void UdpProtocol::set_local_frame_number(int local_frame) {
    // Where the peer should be now: its last frame we have, moved on by the frames of one
    // round trip. 64-bit arithmetic: neither term is trusted to be small.
    int64_t remote_frame =
        static_cast<int64_t>(_last_received_input.frame) + static_cast<int64_t>(round_trip_ms) * 60 / 1000;
    // A positive result means the peer is ahead. With last frame 100, a 50 ms round trip (3
    // frames) and local frame 105, it is 103 - 105 = -2.
    local_frame_advantage = clamp_int(remote_frame - local_frame, INT32_MIN, INT32_MAX);
}

int UdpProtocol::recommend_frame_delay() {
    return timesync.recommend_frame_wait_duration();
}

// The UDP layer stays attached until the timer runs out, so that send_input can still carry the
// disconnect request to the peer.
void UdpProtocol::disconnect() {
    current_state = Disconnected;
    shutdown_timeout = now() + UDP_PROTO_SHUTDOWN_TIMER;
}

// Returns false and leaves e untouched when no event is waiting.
bool UdpProtocol::get_event(Event& e) {
    if (event_queue.empty()) return false;
    e = event_queue.front();
    event_queue.pop();
    return true;
}

void UdpProtocol::queue_event(const Event& evt) {
    log_event("Queuing event", evt);
    // The ring must not be full; on_input limits its frames to keep room for the other events.
    event_queue.push(evt);
}

void UdpProtocol::update_network_stats() {
    uint32_t t = now();
    if (!stats_started) {
        stats_start_time = t;
        stats_started = true;
    }
    uint32_t elapsed = t - stats_start_time;
    // Rates need a second of history: the first pass only starts the count.
    if (elapsed < 1000) return;

    // The counters are not reset here, so the figures are running averages rather than recent
    // rates: 20480 bytes over 2000 ms show as 10 KB per second.
    int64_t total_bytes_sent = bytes_sent + UDP_PROTO_UDP_HEADER_SIZE * packets_sent;
    double seconds = elapsed / 1000.0;
    double bps = static_cast<double>(total_bytes_sent) / seconds;
    double udp_overhead =
        bytes_sent > 0 ? 100.0 * (UDP_PROTO_UDP_HEADER_SIZE * packets_sent) / static_cast<double>(bytes_sent)
                       : 0.0;
    kbytes_per_s = static_cast<int>(bps / 1024);
    log("Network Stats -- Bandwidth: %.2f KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f    UDP "
        "Overhead: %.2f %%.\n",
        bps / 1024, static_cast<int>(packets_sent), static_cast<double>(packets_sent) * 1000 / elapsed,
        static_cast<double>(total_bytes_sent) / 1024.0, udp_overhead);
}

bool UdpProtocol::on_loop_poll(void* cookie) {
    (void)cookie;
    // After shutdown the sink stays registered and returns true, so it does not make the pump
    // report "finished".
    if (!udp) return true;

    uint32_t t = now();
    pump_send_queue();
    switch (current_state) {
    case Syncing: {
        // The interval depends on whether a round trip has been completed yet.
        uint32_t next_interval = sync_state.roundtrips_remaining == UDP_PROTO_NUM_SYNC_PACKETS
                                     ? UDP_PROTO_SYNC_FIRST_RETRY_INTERVAL
                                     : UDP_PROTO_SYNC_RETRY_INTERVAL;
        if (sync_state.request_sent && elapsed_more_than(t, sync_state.request_time, next_interval)) {
            log("No luck syncing after %d ms... Re-queueing sync packet.\n", static_cast<int>(next_interval));
            // A retry draws a new number but leaves the remaining round trips as they are.
            send_sync_request();
        }
        break;
    }
    case Running:
        if (!running_state.last_input_recv_time ||
            elapsed_more_than(t, running_state.last_input_recv_time, UDP_PROTO_RUNNING_RETRY_INTERVAL)) {
            log("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
                _last_received_input.frame, last_sent_input.frame);
            send_pending_output();
            // Set although nothing was received: the field doubles as the resend timer, and
            // without this the inputs would go out again on every pass.
            running_state.last_input_recv_time = t;
        }
        if (!running_state.last_quality_report_time ||
            elapsed_more_than(t, running_state.last_quality_report_time, UDP_PROTO_QUALITY_REPORT_INTERVAL)) {
            UdpMsg* msg = new UdpMsg(UdpMsg::QualityReport);
            msg->u.quality_report.ping = t;
            // One signed byte on the wire: clamp rather than let +200 travel as -56.
            msg->u.quality_report.frame_advantage =
                static_cast<int8_t>(clamp_int(local_frame_advantage, -128, 127));
            // Noted so that on_quality_reply can recognise the echo. The slots are reused in turn,
            // so a report whose reply never came is forgotten after UDP_PROTO_PINGS_KEPT more.
            pings[next_ping_slot] = t;
            ping_awaited[next_ping_slot] = true;
            next_ping_slot = (next_ping_slot + 1) % UDP_PROTO_PINGS_KEPT;
            send_msg(msg);
            running_state.last_quality_report_time = t;
        }
        if (!running_state.last_network_stats_time ||
            elapsed_more_than(t, running_state.last_network_stats_time, UDP_PROTO_NETWORK_STATS_INTERVAL)) {
            update_network_stats();
            running_state.last_network_stats_time = t;
        }
        if (last_send_time && elapsed_more_than(t, last_send_time, UDP_PROTO_KEEP_ALIVE_INTERVAL)) {
            log("Sending keep alive packet\n");
            send_msg(new UdpMsg(UdpMsg::KeepAlive));
        }
        // A zero in either setting turns the notification off, and the flag limits it to one per
        // silence.
        if (disconnect_timeout && disconnect_notify_start && !disconnect_notify_sent &&
            elapsed_more_than(t, last_recv_time, disconnect_notify_start)) {
            log("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
                static_cast<int>(disconnect_notify_start));
            Event e(Event::NetworkInterrupted);
            // The event tells how much time is left: a timeout of 5000 with notice at 750 gives
            // 4250 ms.
            e.u.network_interrupted.disconnect_timeout =
                static_cast<int>(disconnect_timeout - disconnect_notify_start);
            queue_event(e);
            disconnect_notify_sent = true;
        }
        if (disconnect_timeout && elapsed_more_than(t, last_recv_time, disconnect_timeout) &&
            !disconnect_event_sent) {
            log("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n",
                static_cast<int>(disconnect_timeout));
            // Only the event is queued; the state stays Running until disconnect() is called.
            queue_event(Event(Event::Disconnected));
            disconnect_event_sent = true;
        }
        break;
    case Disconnected:
        // The signed difference stays correct when the shutdown time lies beyond a clock wrap.
        if (static_cast<int32_t>(t - shutdown_timeout) > 0) {
            log("Shutting down udp connection.\n");
            // Dropping the pointer is what ends the endpoint: from now on handles_msg refuses
            // packets and send_input and on_loop_poll return at once.
            udp = nullptr;
            shutdown_timeout = 0;
        }
        break;
    }
    return true;
}
