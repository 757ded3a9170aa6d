// Peers flooding a host on loopback from a thread of their own, as other
// computers would, while the test's own thread goes on: idle ones that never
// send a byte, drippers that send a header line now and then and never
// finish their request, pipeliners that send one request after another and
// never read a reply, and pingers that open a WebSocket, then send pings
// and never read a pong. Each connection the host closes is made again at
// once, from one of `addresses` loopback addresses (127.0.0.2 on). Plain
// non-blocking sockets, so the flood needs no event loop.
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace kalvo::test {

class LoopbackFlood {
public:
    struct Shape {
        int idle = 0;
        int drippers = 0;
        std::chrono::milliseconds dripEvery{100};
        int addresses = 20;
        int pipeliners = 0;
        // The request a pipeliner sends again and again.
        std::string pipelined;
        int pingers = 0;
        // The WebSocket upgrade request a pinger opens with.
        std::string upgrade;
    };

    LoopbackFlood(quint16 port, Shape shape) : _port(port), _shape(shape), _thread([this] { run(); }) {}
    ~LoopbackFlood() { stop(); }
    LoopbackFlood(const LoopbackFlood&) = delete;
    LoopbackFlood& operator=(const LoopbackFlood&) = delete;

    // Closes every connection; nothing is made after it returns.
    void stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    // Connections the host closed so far.
    int closedByHost() const { return _closedByHost; }
    // Bytes the pipeliners and pingers sent so far, upgrades not counted.
    qint64 flooded() const { return _flooded; }

private:
    enum class Kind { idle, dripper, pipeliner, pinger };
    struct Peer {
        Kind kind = Kind::idle;
        int fd = -1;
        bool connected = false;
        // A pinger's upgrade was answered.
        bool upgraded = false;
        std::chrono::steady_clock::time_point nextDrip;
        // Where the next send starts in the repeated block, which is never
        // cut short: a request or frame goes out whole.
        size_t sentInBlock = 0;
    };
    // Whether the peer reads what the host sends.
    static bool reads(const Peer& peer) {
        return peer.kind == Kind::idle || peer.kind == Kind::dripper || (peer.kind == Kind::pinger && !peer.upgraded);
    }

    void open(Peer& peer, int index) const {
        peer.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (peer.fd < 0) return;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + quint32(index % _shape.addresses));
        ::bind(peer.fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(peer.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(peer.fd);
            peer.fd = -1;
            return;
        }
        peer.connected = false;
        peer.upgraded = false;
        peer.sentInBlock = 0;
    }

    // Sends as much of `block`, again and again, as the socket takes now.
    void flood(Peer& peer, const std::string& block) {
        for (int round = 0; round < 64; ++round) {
            const ssize_t sent = ::send(peer.fd, block.data() + peer.sentInBlock, block.size() - peer.sentInBlock,
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent <= 0) return;
            _flooded += sent;
            peer.sentInBlock = (peer.sentInBlock + size_t(sent)) % block.size();
        }
    }

    static void send(const Peer& peer, const char* text) {
        [[maybe_unused]] const ssize_t sent = ::send(peer.fd, text, strlen(text), MSG_NOSIGNAL);
    }

    // Pings of the largest control payload, masked as a client's must be
    // (with a zero key, so the payload reads as sent).
    static std::string pings() {
        std::string frame = "\x89\xfd";
        frame += std::string(4, '\0');
        frame += std::string(125, 'p');
        std::string block;
        for (int i = 0; i < 64; ++i) block += frame;
        return block;
    }

    void run() {
        std::vector<Peer> peers(size_t(_shape.idle + _shape.drippers + _shape.pipeliners + _shape.pingers));
        for (size_t i = 0; i < peers.size(); ++i) {
            const int k = int(i);
            peers[i].kind = k < _shape.idle                                    ? Kind::idle
                            : k < _shape.idle + _shape.drippers                ? Kind::dripper
                            : k < _shape.idle + _shape.drippers + _shape.pipeliners ? Kind::pipeliner
                                                                                     : Kind::pinger;
        }
        std::string pipelined;
        for (int i = 0; i < 16; ++i) pipelined += _shape.pipelined;
        const std::string pinged = pings();
        std::vector<pollfd> polled;
        std::vector<size_t> owners;
        while (!_stop) {
            polled.clear();
            owners.clear();
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer& peer = peers[i];
                if (peer.fd < 0) open(peer, int(i));
                if (peer.fd < 0) continue;
                if (peer.connected && peer.kind == Kind::dripper && now >= peer.nextDrip) {
                    send(peer, "X-Drip: a\r\n");
                    peer.nextDrip = now + _shape.dripEvery;
                }
                // A peer that does not read waits only to write, and hears
                // of the host closing through POLLERR, POLLHUP or POLLRDHUP.
                const short events = !peer.connected ? POLLOUT : reads(peer) ? POLLIN : short(POLLOUT | POLLRDHUP);
                polled.push_back({peer.fd, events, 0});
                owners.push_back(i);
            }
            if (::poll(polled.data(), polled.size(), 10) <= 0) continue;
            for (size_t k = 0; k < polled.size(); ++k) {
                Peer& peer = peers[owners[k]];
                const short events = polled[k].revents;
                if (events == 0) continue;
                if (!peer.connected && (events & POLLOUT) && !(events & (POLLERR | POLLHUP))) {
                    peer.connected = true;
                    if (peer.kind == Kind::dripper) {
                        send(peer, "GET /health HTTP/1.1\r\n");
                        peer.nextDrip = std::chrono::steady_clock::now() + _shape.dripEvery;
                    }
                    if (peer.kind == Kind::pinger) send(peer, _shape.upgrade.c_str());
                    continue;
                }
                if (peer.connected && !reads(peer)) {
                    if (!(events & (POLLERR | POLLHUP | POLLRDHUP))) {
                        if (events & POLLOUT) flood(peer, peer.kind == Kind::pipeliner ? pipelined : pinged);
                        continue;
                    }
                    ++_closedByHost;
                    ::close(peer.fd);
                    peer.fd = -1;
                    continue;
                }
                char bytes[512];
                const ssize_t got = (events & POLLIN) ? ::recv(peer.fd, bytes, sizeof bytes, 0) : -1;
                // The upgrade's answer is the last a pinger reads.
                if (got > 0 && peer.kind == Kind::pinger) peer.upgraded = true;
                if (got > 0) continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !(events & (POLLERR | POLLHUP))) continue;
                if (peer.connected) ++_closedByHost;
                ::close(peer.fd);
                peer.fd = -1;
            }
        }
        for (Peer& peer : peers) {
            if (peer.fd >= 0) ::close(peer.fd);
        }
    }

    const quint16 _port;
    const Shape _shape;
    std::atomic<bool> _stop{false};
    std::atomic<int> _closedByHost{0};
    std::atomic<qint64> _flooded{0};
    std::thread _thread;
};

}  // namespace kalvo::test
