#pragma once
// The session's UDP layer. It opens no socket: packets leave and arrive through the host's
// transport hooks (rollnet.h), whose clock is also the session's. Lives inside the session.

#include <stdint.h>

#include "rollnet/network/platform.h"
#include "rollnet/network/poll.h"
#include "rollnet/rollnet.h"

// An IPv4 address and port in host byte order.
struct RollnetAddress {
    uint32_t ip;
    uint16_t port;

    bool operator==(const RollnetAddress& other) const { return ip == other.ip && port == other.port; }
};

// Parses strict dotted IPv4 text ("a.b.c.d", each 0-255 in decimal, nothing after it).
// Returns 1 and fills *ip (host order) on success.
int rollnet_parse_ipv4(const char* text, uint32_t* ip);

// True for an address a peer can have: not 0.0.0.0, not the broadcast address and not
// multicast (224.0.0.0 to 239.255.255.255).
bool rollnet_ipv4_is_unicast(uint32_t ip);

enum { UDP_RECEIVE_BUFFER = 4096 };

class Udp : public IPollSink {
  public:
    class Callbacks {
      public:
        virtual ~Callbacks() = default;
        virtual void on_msg(const RollnetAddress& from, const uint8_t* bytes, int length) = 0;
    };

    explicit Udp(const RollnetTransport& transport) : hooks(transport) {}
    ~Udp() override = default;

    void init(uint16_t local_port, Poll* poll, Callbacks* callbacks);

    void send_to(const uint8_t* bytes, int length, int flags, const RollnetAddress& destination);

    // Hands every waiting packet to the callbacks, until the receive hook has none.
    bool on_loop_poll(void* cookie) override;

    uint32_t now() const { return hooks.clock_ms ? hooks.clock_ms(hooks.context) : rollnet_clock_ms(); }
    uint32_t random32() const { return hooks.random32 ? hooks.random32(hooks.context) : rollnet_random32(); }
    const RollnetTransport& transport() const { return hooks; }

  private:
    RollnetTransport hooks;
    Callbacks* callbacks = nullptr;
    Poll* poll = nullptr;
};
