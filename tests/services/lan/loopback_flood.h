// Peers flooding a host on loopback from a thread of their own, as other
// computers would, while the test's own thread goes on: idle ones that never
// send a byte, and drippers that send a header line now and then and never
// finish their request. Each connection the host closes is made again at
// once, from one of `addresses` loopback addresses (127.0.0.2 on). Plain
// non-blocking sockets, so the flood needs no event loop.
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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

private:
    struct Peer {
        int fd = -1;
        bool drips = false;
        bool connected = false;
        std::chrono::steady_clock::time_point nextDrip;
    };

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
    }

    static void send(const Peer& peer, const char* text) {
        [[maybe_unused]] const ssize_t sent = ::send(peer.fd, text, strlen(text), MSG_NOSIGNAL);
    }

    void run() {
        std::vector<Peer> peers(size_t(_shape.idle + _shape.drippers));
        for (size_t i = size_t(_shape.idle); i < peers.size(); ++i) peers[i].drips = true;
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
                if (peer.connected && peer.drips && now >= peer.nextDrip) {
                    send(peer, "X-Drip: a\r\n");
                    peer.nextDrip = now + _shape.dripEvery;
                }
                polled.push_back({peer.fd, short(peer.connected ? POLLIN : POLLOUT), 0});
                owners.push_back(i);
            }
            if (::poll(polled.data(), polled.size(), 10) <= 0) continue;
            for (size_t k = 0; k < polled.size(); ++k) {
                Peer& peer = peers[owners[k]];
                const short events = polled[k].revents;
                if (events == 0) continue;
                if (!peer.connected && (events & POLLOUT) && !(events & (POLLERR | POLLHUP))) {
                    peer.connected = true;
                    if (peer.drips) {
                        send(peer, "GET /health HTTP/1.1\r\n");
                        peer.nextDrip = std::chrono::steady_clock::now() + _shape.dripEvery;
                    }
                    continue;
                }
                char bytes[512];
                const ssize_t got = (events & POLLIN) ? ::recv(peer.fd, bytes, sizeof bytes, 0) : -1;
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
    std::thread _thread;
};

}  // namespace kalvo::test
