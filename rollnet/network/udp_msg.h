#pragma once
// The rollback packets between two peer endpoints and their wire form: little-endian
// fields packed without padding, a 5-byte header (magic, sequence, type) and a body by type.
// A UdpMsg is the decoded record; encode and decode turn it into the payload of one datagram
// and back (the host's own tag in front of the payload is not part of it).

#include <stddef.h>
#include <stdint.h>

#include "rollnet/connect_status.h"

enum {
    MAX_COMPRESSED_BITS = 4096, // bits an input stream may hold, exclusive
    UDP_MSG_MAX_PLAYERS = 4,
    UDP_MSG_HEADER_SIZE = 5,
    UDP_MSG_INPUT_HEAD_SIZE = 32,   // header + input body before the stream
    UDP_MSG_STREAM_CAPACITY = 4096, // stream bytes of a message built in memory
    UDP_MSG_MAX_WIRE_SIZE = UDP_MSG_INPUT_HEAD_SIZE + (MAX_COMPRESSED_BITS + 7) / 8,
};

struct UdpMsg {
    enum MsgType : uint8_t {
        Invalid = 0,
        SyncRequest = 1,
        SyncReply = 2,
        Input = 3,
        QualityReport = 4,
        QualityReply = 5,
        KeepAlive = 6,
        InputAck = 7,
    };

    struct {
        uint16_t magic;
        uint16_t sequence_number;
        uint8_t type;
    } hdr;

    union {
        struct {
            uint32_t random_request; // below 65536; the reply echoes it
            uint16_t remote_magic;   // sent as 0, not read
            uint8_t remote_endpoint; // sent as 0, not read
        } sync_request;
        struct {
            uint32_t random_reply;
        } sync_reply;
        struct {
            int8_t frame_advantage; // the sender's local frame advantage, clamped to -128..127
            uint32_t ping;          // the sender's clock when it built the report
        } quality_report;
        struct {
            uint32_t pong;
        } quality_reply;
        struct {
            ConnectStatus peer_connect_status[UDP_MSG_MAX_PLAYERS];
            int32_t start_frame;
            bool disconnect_requested; // ack word bit 0
            int32_t ack_frame;         // ack word bits 1-31: the receiver's last input received
            uint16_t num_bits;
            uint8_t input_size;
            uint8_t bits[UDP_MSG_STREAM_CAPACITY];
        } input;
        struct {
            int32_t ack_frame; // bits 0-30, signed
        } input_ack;
    } u;

    explicit UdpMsg(MsgType t = Invalid);

    // Bytes on the wire: header plus body (an input message by its bit count).
    int packet_size() const;

    // Writes packet_size() bytes; returns them, or 0 when capacity is too small.
    int encode(uint8_t* out, int capacity) const;

    // Reads a received payload. False (dropped without a word) when it is shorter than 5
    // bytes, of type 0 or above 7, shorter than its type's length, or an input message whose
    // bit count is MAX_COMPRESSED_BITS or more or whose stream is cut short.
    static bool decode(const uint8_t* bytes, int length, UdpMsg* out);

    // The consistency rule of a received input message with bits: the expected input size,
    // a stream that parses frame by frame and ends exactly with a frame's closing bit, and a
    // start frame from 0 to last_received_frame + 1 (to 32 when nothing was received).
    bool input_holds_together(int expected_input_size, int last_received_frame) const;

    // For the library log: "send sync-request (1234).\n" and the like.
    void log_text(char* text, size_t capacity, const char* prefix) const;
};

enum { UDP_MSG_FIRST_START_FRAME_MAX = 32 };
