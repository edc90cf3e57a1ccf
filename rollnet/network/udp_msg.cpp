/*
 * Turns UdpMsg records into their packed payload and back, and judges whether a received input
 * stream can be expanded. body_size is the one source of lengths: encode sizes its output by it
 * and decode refuses payloads shorter than it, so the offsets in both switches must agree with it.
 * decode checks only type and lengths; input_holds_together must also pass before a stream is
 * expanded, because the expanding loop relies on its structure.
 */
#include "rollnet/network/udp_msg.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "rollnet/bitvector.h"
#include "base/bytes.h"

namespace {

// Body bytes by type, 0 for the types that are never built.
int body_size(uint8_t type, int num_bits) {
    switch (type) {
    case UdpMsg::SyncRequest:
        return 7;
    case UdpMsg::SyncReply:
        return 4;
    case UdpMsg::Input:
        // The stream is rounded up to whole bytes: 9 bits take 2 bytes, so the body is 27 + 2 = 29
        // bytes and the packet 34.
        return UDP_MSG_INPUT_HEAD_SIZE - UDP_MSG_HEADER_SIZE + (num_bits + 7) / 8;
    case UdpMsg::QualityReport:
        return 5;
    case UdpMsg::QualityReply:
        return 4;
    case UdpMsg::KeepAlive:
        return 0;
    case UdpMsg::InputAck:
        return 4;
    default:
        return 0;
    }
}

} // namespace

UdpMsg::UdpMsg(MsgType t) {
    // Zeroing the whole record keeps its stream clean for the bit writer.
    memset(static_cast<void*>(this), 0, sizeof *this);
    hdr.type = t;
}

int UdpMsg::packet_size() const {
    // num_bits is read only for an input message, because in other types the union holds something
    // else there.
    return UDP_MSG_HEADER_SIZE + body_size(hdr.type, hdr.type == Input ? u.input.num_bits : 0);
}

int UdpMsg::encode(uint8_t* out, int capacity) const {
    int size = packet_size();
    // Both refusals come before the first write, so a return of 0 leaves the output untouched. The
    // bit limit also bounds the copy below: 4095 bits are 512 bytes, which with the 32-byte head
    // exactly fill UDP_MSG_MAX_WIRE_SIZE.
    if (capacity < size || (hdr.type == Input && u.input.num_bits >= MAX_COMPRESSED_BITS)) return 0;
    bytes_put_le16(out, hdr.magic);
    bytes_put_le16(out + 2, hdr.sequence_number);
    out[4] = hdr.type;
    uint8_t* b = out + UDP_MSG_HEADER_SIZE;
    switch (hdr.type) {
    case SyncRequest:
        bytes_put_le32(b, u.sync_request.random_request);
        bytes_put_le16(b + 4, u.sync_request.remote_magic);
        b[6] = u.sync_request.remote_endpoint;
        break;
    case SyncReply:
        bytes_put_le32(b, u.sync_reply.random_reply);
        break;
    case Input:
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; i++)
            bytes_put_le32(b + 4 * i, u.input.peer_connect_status[i].word);
        bytes_put_le32(b + 16, static_cast<uint32_t>(u.input.start_frame));
        // The frame moves up one bit to make room for the flag: frame 10 with a disconnect request
        // is 21, frame -1 without one is 0xFFFFFFFE.
        bytes_put_le32(b + 20, (static_cast<uint32_t>(u.input.ack_frame) << 1) |
                                   (u.input.disconnect_requested ? 1u : 0u));
        bytes_put_le16(b + 24, u.input.num_bits);
        b[26] = u.input.input_size;
        memcpy(b + 27, u.input.bits, static_cast<size_t>((u.input.num_bits + 7) / 8));
        break;
    case QualityReport:
        b[0] = static_cast<uint8_t>(u.quality_report.frame_advantage);
        bytes_put_le32(b + 1, u.quality_report.ping);
        break;
    case QualityReply:
        bytes_put_le32(b, u.quality_reply.pong);
        break;
    case InputAck:
        // Bit 31 is cleared and decode restores the sign from bit 30: -1 travels as 0x7FFFFFFF.
        bytes_put_le32(b, static_cast<uint32_t>(u.input_ack.ack_frame) & 0x7FFFFFFFu);
        break;
    default:
        break;
    }
    return size;
}

bool UdpMsg::decode(const uint8_t* bytes, int length, UdpMsg* out) {
    // The length test must come first, as the type byte is at offset 4 of the header.
    if (!bytes || length < UDP_MSG_HEADER_SIZE) return false;
    uint8_t type = bytes[4];
    if (type == Invalid || type > InputAck) return false;
    int num_bits = 0;
    if (type == Input) {
        if (length < UDP_MSG_INPUT_HEAD_SIZE) return false;
        // Offset 29 is the 5-byte header plus 24, the same place encode writes num_bits. It is
        // read early because the body length depends on it.
        num_bits = bytes_le16(bytes + 29);
        // Checked before anything reads the stream: a valid sender never gets near this.
        if (num_bits >= MAX_COMPRESSED_BITS) return false;
    }
    // Only a short payload is refused; bytes beyond the computed length are ignored.
    if (length < UDP_MSG_HEADER_SIZE + body_size(type, num_bits)) return false;

    // The stream beyond the copied bytes is never read: zero only the fixed part.
    memset(static_cast<void*>(out), 0, offsetof(UdpMsg, u.input.bits));
    out->hdr.type = type;
    out->hdr.magic = bytes_le16(bytes);
    out->hdr.sequence_number = bytes_le16(bytes + 2);
    const uint8_t* b = bytes + UDP_MSG_HEADER_SIZE;
    switch (type) {
    case SyncRequest:
        out->u.sync_request.random_request = bytes_le32(b);
        out->u.sync_request.remote_magic = bytes_le16(b + 4);
        out->u.sync_request.remote_endpoint = b[6];
        break;
    case SyncReply:
        out->u.sync_reply.random_reply = bytes_le32(b);
        break;
    case Input: {
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; i++)
            out->u.input.peer_connect_status[i].word = bytes_le32(b + 4 * i);
        out->u.input.start_frame = static_cast<int32_t>(bytes_le32(b + 16));
        uint32_t ack = bytes_le32(b + 20);
        out->u.input.disconnect_requested = (ack & 1u) != 0;
        // The signed shift brings back negative frames: 0xFFFFFFFE becomes -1 again.
        out->u.input.ack_frame = static_cast<int32_t>(ack) >> 1;
        out->u.input.num_bits = static_cast<uint16_t>(num_bits);
        out->u.input.input_size = b[26];
        memcpy(out->u.input.bits, b + 27, static_cast<size_t>((num_bits + 7) / 8));
        break;
    }
    case QualityReport:
        out->u.quality_report.frame_advantage = static_cast<int8_t>(b[0]);
        out->u.quality_report.ping = bytes_le32(b + 1);
        break;
    case QualityReply:
        out->u.quality_reply.pong = bytes_le32(b);
        break;
    case InputAck:
        // Bits 0-30 hold the frame; bit 30 is its sign.
        out->u.input_ack.ack_frame = static_cast<int32_t>(bytes_le32(b) << 1) >> 1;
        break;
    default:
        break;
    }
    return true;
}

bool UdpMsg::input_holds_together(int expected_input_size, int last_received_frame) const {
    if (hdr.type != Input) return false;
    int num_bits = u.input.num_bits;
    // A message without bits passes whatever its size and start frame, since a sender with nothing
    // pending writes 0 for both and still carries an acknowledgement.
    if (num_bits == 0) return true;
    if (num_bits >= MAX_COMPRESSED_BITS) return false;
    if (u.input.input_size != expected_input_size || expected_input_size <= 0) return false;
    int start = u.input.start_frame;
    if (start < 0) return false;
    // A start at or below the last frame is normal, because unacknowledged frames are sent again.
    // One beyond the next frame would leave a gap: after frame 12, a start of 13 passes and 14
    // fails.
    if (last_received_frame < 0 ? start > UDP_MSG_FIRST_START_FRAME_MAX : start > last_received_frame + 1)
        return false;

    // Indexes address single bits of one input, so a 2-byte input accepts 0 to 15; a larger one
    // would land outside the input.
    int index_limit = expected_input_size * 8;
    int offset = 0;
    while (offset < num_bits) {
        // One frame: entries of (1, value, 8-bit index), then a closing 0.
        for (;;) {
            if (offset >= num_bits) return false;
            if (!bitvector_read_bit(u.input.bits, &offset)) break;
            // The value bit and the whole index must still be in the stream before either is read.
            if (num_bits - offset < 1 + BITVECTOR_NIBBLE_SIZE) return false;
            bitvector_read_bit(u.input.bits, &offset);
            if (bitvector_read_nibblet(u.input.bits, &offset) >= index_limit) return false;
            // An entry must be followed by at least one more bit, the next marker or the closing
            // 0. A frame with one changed bit is thus 1 + 1 + 8 + 1 = 11 bits.
            if (offset >= num_bits) return false;
        }
    }
    return offset == num_bits;
}

// The text ends in a newline, and snprintf cuts it to fit capacity.
void UdpMsg::log_text(char* text, size_t capacity, const char* prefix) const {
    switch (hdr.type) {
    case SyncRequest:
        snprintf(text, capacity, "%s sync-request (%u).\n", prefix, u.sync_request.random_request);
        break;
    case SyncReply:
        snprintf(text, capacity, "%s sync-reply (%u).\n", prefix, u.sync_reply.random_reply);
        break;
    case Input:
        snprintf(text, capacity, "%s game-compressed-input %d (+ %d bits).\n", prefix, u.input.start_frame,
                 u.input.num_bits);
        break;
    case QualityReport:
        snprintf(text, capacity, "%s quality report.\n", prefix);
        break;
    case QualityReply:
        snprintf(text, capacity, "%s quality reply.\n", prefix);
        break;
    case KeepAlive:
        snprintf(text, capacity, "%s keep alive.\n", prefix);
        break;
    case InputAck:
        snprintf(text, capacity, "%s input ack.\n", prefix);
        break;
    default:
        snprintf(text, capacity, "%s unknown msg.\n", prefix);
        break;
    }
}
