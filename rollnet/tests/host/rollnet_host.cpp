// The host program of the two-process runs: one side of a rollback set over a real Winsock
// UDP socket on 127.0.0.1, behind the session's transport hooks, with the test game as its
// callbacks and a filter on what it sends (loss, delay, reordering, duplicates).
//
// It works in its current folder: writes its port to "port.txt", waits for the peer's in
// "peer.txt", plays, and writes "frames.txt" (one line a frame up to the last confirmed one:
// frame, both inputs, flags, checksum) and "summary.txt" (key = value lines).
// Exit codes: 0 done as asked, 2 time limit reached, 1 bad arguments or no socket.
#include <winsock2.h>
#include <windows.h>
#include <mmsystem.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rollnet/rollnet.h"
#include "rollnet/tests/support/test_peer.h"

namespace {

struct Options {
    int player = 1;
    int frames = 3600;
    int delay = 0;
    std::vector<std::pair<int, int>> delay_at; // (frame, delay)
    int loss = 0, latency_min = 0, latency_max = 0, dup = 0;
    int slow_from = -1, slow_until = -1, slow_delay = 0; // ms after running
    double clock_scale = 1.0;
    uint32_t seed = 1;
    int linger_ms = 3000;
    int after_disconnect = -1; // frames to run after the peer is lost, then stop
    int max_ms = 150000;
};

struct Delayed {
    uint32_t due;
    uint64_t order;
    std::vector<uint8_t> bytes;
};

struct Host {
    Options opt;
    SOCKET sock = INVALID_SOCKET;
    sockaddr_in peer = {};
    uint32_t real_start = 0;
    uint32_t running_at = 0;
    bool running = false;
    uint32_t last_packet = 0;
    std::vector<Delayed> outbox;
    uint64_t order = 0;
    TestRandom rng{1};
    int64_t sent_packets = 0, received_packets = 0;

    uint32_t now() const {
        return static_cast<uint32_t>(static_cast<double>(timeGetTime() - real_start) * opt.clock_scale) +
               100000u;
    }
    uint32_t random() { return rng.next(); }

    void flush() {
        uint32_t t = now();
        std::sort(outbox.begin(), outbox.end(), [](const Delayed& a, const Delayed& b) {
            return a.due != b.due ? static_cast<int32_t>(a.due - b.due) < 0 : a.order < b.order;
        });
        size_t n = 0;
        while (n < outbox.size() && static_cast<int32_t>(t - outbox[n].due) >= 0) {
            sendto(sock, reinterpret_cast<const char*>(outbox[n].bytes.data()),
                   static_cast<int>(outbox[n].bytes.size()), 0, reinterpret_cast<const sockaddr*>(&peer),
                   sizeof peer);
            n++;
        }
        outbox.erase(outbox.begin(), outbox.begin() + static_cast<long>(n));
    }

    void send(const uint8_t* bytes, int length) {
        if (length < 1 || length > 4096) return;
        std::vector<uint8_t> datagram(static_cast<size_t>(length) + 1);
        datagram[0] = 'G';
        memcpy(datagram.data() + 1, bytes, static_cast<size_t>(length));
        sent_packets++;
        uint32_t t = now();
        bool slow = running && opt.slow_from >= 0 && t - running_at >= static_cast<uint32_t>(opt.slow_from) &&
                    t - running_at < static_cast<uint32_t>(opt.slow_until);
        int copies = 1 + (opt.dup && static_cast<int>(random() % 100) < opt.dup ? 1 : 0);
        for (int i = 0; i < copies; i++) {
            if (opt.loss && static_cast<int>(random() % 100) < opt.loss) continue;
            int spread = opt.latency_max - opt.latency_min;
            int delay =
                slow ? opt.slow_delay
                     : opt.latency_min +
                           (spread > 0 ? static_cast<int>(random() % static_cast<uint32_t>(spread + 1)) : 0);
            outbox.push_back(Delayed{t + static_cast<uint32_t>(delay), order++, datagram});
        }
        flush();
    }

    int receive(uint8_t* buffer, int capacity, sockaddr_in* from) {
        flush();
        char datagram[4097 + 16];
        for (;;) {
            sockaddr_in source = {};
            int size = sizeof source;
            int n = recvfrom(sock, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&source), &size);
            if (n == SOCKET_ERROR) {
                // A reset (the peer's port is gone) or an oversized datagram: read on.
                int error = WSAGetLastError();
                if (error == WSAECONNRESET || error == WSAEMSGSIZE) continue;
                return 0;
            }
            // Only the peer's tagged datagrams are the session's.
            if (n < 2 || datagram[0] != 'G' || source.sin_port != peer.sin_port ||
                source.sin_addr.s_addr != peer.sin_addr.s_addr)
                continue;
            int length = std::min(n - 1, capacity);
            memcpy(buffer, datagram + 1, static_cast<size_t>(length));
            *from = source;
            received_packets++;
            last_packet = now();
            return length;
        }
    }
};

Host host;

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto need = [&]() -> const char* {
            if (!v) return nullptr;
            i++;
            return v;
        };
        const char* x = nullptr;
        if (a == "--player" && (x = need()))
            o->player = atoi(x);
        else if (a == "--frames" && (x = need()))
            o->frames = atoi(x);
        else if (a == "--delay" && (x = need()))
            o->delay = atoi(x);
        else if (a == "--delay-at" && (x = need())) {
            int f = 0, d = 0;
            if (sscanf(x, "%d:%d", &f, &d) != 2) return false;
            o->delay_at.emplace_back(f, d);
        } else if (a == "--loss" && (x = need()))
            o->loss = atoi(x);
        else if (a == "--latency" && (x = need())) {
            if (sscanf(x, "%d:%d", &o->latency_min, &o->latency_max) != 2) return false;
        } else if (a == "--dup" && (x = need()))
            o->dup = atoi(x);
        else if (a == "--slow" && (x = need())) {
            if (sscanf(x, "%d:%d:%d", &o->slow_from, &o->slow_until, &o->slow_delay) != 3) return false;
        } else if (a == "--clock-scale" && (x = need()))
            o->clock_scale = atof(x);
        else if (a == "--seed" && (x = need()))
            o->seed = static_cast<uint32_t>(strtoul(x, nullptr, 10));
        else if (a == "--linger-ms" && (x = need()))
            o->linger_ms = atoi(x);
        else if (a == "--after-disconnect" && (x = need()))
            o->after_disconnect = atoi(x);
        else if (a == "--max-ms" && (x = need()))
            o->max_ms = atoi(x);
        else
            return false;
    }
    return (o->player == 1 || o->player == 2) && o->frames > 0 && o->clock_scale > 0.5 &&
           o->clock_scale < 2.0;
}

bool write_text(const char* name, const std::string& text) {
    std::string temp = std::string(name) + ".new";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return MoveFileExA(temp.c_str(), name, MOVEFILE_REPLACE_EXISTING) != 0;
}

int wait_for_peer_port(uint32_t limit_ms) {
    uint32_t start = timeGetTime();
    while (timeGetTime() - start < limit_ms) {
        FILE* f = fopen("peer.txt", "rb");
        if (f) {
            int port = 0;
            int ok = fscanf(f, "%d", &port);
            fclose(f);
            if (ok == 1 && port > 0 && port < 65536) return port;
        }
        Sleep(10);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!parse(argc, argv, &host.opt)) {
        fprintf(stderr, "rollnet_host: bad arguments\n");
        return 1;
    }
    const Options& opt = host.opt;
    host.rng = TestRandom(opt.seed * 2654435761u + static_cast<uint32_t>(opt.player));
    timeBeginPeriod(1);

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 1;
    host.sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof local;
    u_long nonblocking = 1;
    if (host.sock == INVALID_SOCKET ||
        bind(host.sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(host.sock, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        ioctlsocket(host.sock, FIONBIO, &nonblocking) != 0) {
        fprintf(stderr, "rollnet_host: no socket\n");
        return 1;
    }
    if (!write_text("port.txt", std::to_string(ntohs(local.sin_port)))) return 1;
    int peer_port = wait_for_peer_port(30000);
    if (!peer_port) return 1;
    host.peer.sin_family = AF_INET;
    host.peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.peer.sin_port = htons(static_cast<u_short>(peer_port));

    host.real_start = timeGetTime();
    RollnetTransport transport = {};
    transport.context = &host;
    transport.send = [](void* c, const uint8_t* bytes, int32_t length, const sockaddr_in*) {
        static_cast<Host*>(c)->send(bytes, length);
    };
    transport.receive = [](void* c, uint8_t* buffer, int32_t capacity, sockaddr_in* from) -> int32_t {
        return static_cast<Host*>(c)->receive(buffer, capacity, from);
    };
    transport.clock_ms = [](void* c) { return static_cast<Host*>(c)->now(); };

    TestPeer peer;
    peer.clock = [] { return host.now(); };
    TestPeerOptions po;
    po.local_player = opt.player;
    po.seed = opt.seed + static_cast<uint32_t>(opt.player) * 1000003u;
    po.frame_delay = opt.delay;
    po.remote_ip = "127.0.0.1";
    po.remote_port = static_cast<uint16_t>(peer_port);
    int r = peer.start(0, transport, po);
    if (r) {
        fprintf(stderr, "rollnet_host: the session did not start (%d)\n", r);
        return 1;
    }

    int exit_code = 2;
    double next_refresh = host.now();
    size_t next_delay_change = 0;
    uint32_t target_reached_at = 0, confirmed_at = 0;
    int disconnect_frame = -1;
    int interrupted_after = -1, disconnected_after = -1;
    size_t seen_events = 0;
    int recovery_from = -1, recovery_frames = -1; // frames run from 2 s to 7 s after a slow window
    for (;;) {
        uint32_t t = host.now();
        if (timeGetTime() - host.real_start > static_cast<uint32_t>(opt.max_ms)) break;
        if (static_cast<double>(static_cast<int32_t>(t - static_cast<uint32_t>(next_refresh))) < 0) {
            host.flush();
            Sleep(1);
            continue;
        }
        next_refresh += 1000.0 / 60.0;
        if (static_cast<double>(t) - next_refresh > 1000.0) next_refresh = t; // never a burst after a stall

        while (next_delay_change < opt.delay_at.size() &&
               peer.state.frame >= opt.delay_at[next_delay_change].first) {
            rollnet_set_frame_delay(peer.session, peer.local_handle, opt.delay_at[next_delay_change].second);
            next_delay_change++;
        }
        int limit = opt.after_disconnect >= 0 ? -1 : opt.frames;
        peer.refresh(limit);
        if (host.running && opt.slow_from >= 0) {
            uint32_t since = t - host.running_at;
            if (recovery_from < 0 && since >= static_cast<uint32_t>(opt.slow_until + 2000))
                recovery_from = peer.state.frame;
            if (recovery_from >= 0 && recovery_frames < 0 &&
                since >= static_cast<uint32_t>(opt.slow_until + 7000))
                recovery_frames = peer.state.frame - recovery_from;
        }

        for (; seen_events < peer.events.size(); seen_events++) {
            const PeerEvent& e = peer.events[seen_events];
            int silence = static_cast<int>(e.time - host.last_packet);
            if (e.event.code == ROLLNET_EVENT_RUNNING) {
                host.running = true;
                host.running_at = e.time;
            } else if (e.event.code == ROLLNET_EVENT_INTERRUPTED && interrupted_after < 0) {
                interrupted_after = silence;
            } else if (e.event.code == ROLLNET_EVENT_DISCONNECTED && disconnected_after < 0) {
                disconnected_after = silence;
                disconnect_frame = peer.state.frame;
            }
        }
        if (opt.after_disconnect >= 0) {
            if (disconnect_frame >= 0 && peer.state.frame >= disconnect_frame + opt.after_disconnect) {
                exit_code = 0;
                break;
            }
            continue;
        }
        if (peer.state.frame >= opt.frames) {
            if (!target_reached_at) target_reached_at = t;
            if (!confirmed_at && peer.confirmed_frame() >= opt.frames - 1) confirmed_at = t;
            // Once confirmed, stay a second for the peer's sake; give up after the linger time.
            if ((confirmed_at && t - confirmed_at > 1000) ||
                t - target_reached_at > static_cast<uint32_t>(opt.linger_ms)) {
                exit_code = confirmed_at ? 0 : 2;
                break;
            }
        }
    }

    int confirmed = peer.confirmed_frame();
    int last = std::min(confirmed, peer.state.frame - 1);
    std::string frames;
    char line[96];
    for (int f = 0; f <= last && f < static_cast<int>(peer.records.size()); f++) {
        const FrameRecord& rec = peer.records[f];
        if (!rec.valid) break;
        snprintf(line, sizeof line, "%d %08x %08x %d %08x\n", f, rec.inputs[0], rec.inputs[1], rec.flags,
                 rec.checksum);
        frames += line;
    }
    write_text("frames.txt", frames);

    int flagged = 0, nonzero = 0, after = 0;
    int peer_index = 2 - opt.player, peer_bit = 1 << peer_index;
    if (disconnect_frame >= 0) {
        for (int f = disconnect_frame; f < peer.state.frame; f++) {
            const FrameRecord& rec = peer.records[f];
            after++;
            flagged += (rec.flags & peer_bit) != 0;
            nonzero += rec.inputs[peer_index] != 0;
        }
    }
    std::string summary;
    auto put = [&summary](const char* key, long long value) {
        summary += std::string(key) + " = " + std::to_string(value) + "\n";
    };
    put("frames", peer.state.frame);
    put("confirmed", confirmed);
    put("rollbacks", peer.rollbacks);
    put("max_depth", peer.max_rollback_depth);
    put("refused_prediction", peer.refusals[ROLLNET_ERROR_PREDICTION_THRESHOLD]);
    put("running_events", peer.count_events(ROLLNET_EVENT_RUNNING));
    put("disconnected_events", peer.count_events(ROLLNET_EVENT_DISCONNECTED));
    put("interrupted_events", peer.count_events(ROLLNET_EVENT_INTERRUPTED));
    put("state_lost_events", peer.count_events(ROLLNET_EVENT_STATE_LOST));
    put("interrupted_after_ms", interrupted_after);
    put("disconnected_after_ms", disconnected_after);
    put("frames_after_disconnect", after);
    put("flagged_after_disconnect", flagged);
    put("nonzero_after_disconnect", nonzero);
    put("recovery_frames", recovery_frames);
    put("sent_packets", host.sent_packets);
    put("received_packets", host.received_packets);
    std::string timesync;
    for (const PeerEvent& e : peer.events)
        if (e.event.code == ROLLNET_EVENT_TIMESYNC)
            timesync += (timesync.empty() ? "" : ",") + std::to_string(e.frame) + ":" +
                        std::to_string(e.event.words[0]);
    summary += "timesync = " + timesync + "\n";
    write_text("summary.txt", summary);

    peer.close();
    closesocket(host.sock);
    WSACleanup();
    timeEndPeriod(1);
    return exit_code;
}
