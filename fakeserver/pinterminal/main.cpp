// A PIN terminal for the demo: opens a pseudo-terminal, writes the path of its device side to
// the file given as the first argument (or prints it), and approves every payment request:
// ACK, then an answer of the requested amount with result 0, re-sent after a NAK.
// A request whose amount ends in 13 cents is declined (result 1), so the demo can show both.
// The first request of an order whose amount ends in 14 cents is taken (ACK) and answered
// with only part of a frame, as a terminal that charged and lost its answer on the way: the
// till must ask the cashier. A request whose amount ends in 15 cents is taken, but its ACK is
// lost on the way; the approval follows at once: the till must take it as the answer of that
// one transaction.

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;

std::string Answer(const std::string &cents11, char result)
{
    std::string frame(1, STX);
    frame += "0110";
    frame += "00000000";
    frame += "0" + cents11;
    frame += "DM";
    frame += result;
    frame += ETX;
    unsigned char lrc = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        lrc ^= static_cast<unsigned char>(frame[i]);
    frame += static_cast<char>(lrc);
    return frame;
}

constexpr const char *Usage =
    "Usage: tillora-pin-simulator [PATH-FILE]\n"
    "Plays a PIN terminal on a new pseudo-terminal until it is stopped. The path of the\n"
    "terminal's device side goes to PATH-FILE (when given) and to the output. Every payment\n"
    "is approved, except amounts ending in 13 cents, which are declined. Amounts ending in\n"
    "14 cents lose their first answer, amounts ending in 15 cents their ACK.\n";

void Send(int fd, const std::string &bytes)
{
    if (::write(fd, bytes.data(), bytes.size()) < 0)
        std::perror("tillora-pin-simulator: write");
}

} // namespace

int main(int argc, char **argv)
{
    // An option is never taken for the path file, so "--help" leaves no file behind.
    if (argc > 1 && argv[1][0] == '-') {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs(Usage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        std::perror("tillora-pin-simulator: openpty");
        return 1;
    }
    if (argc > 1) {
        FILE *out = std::fopen(argv[1], "w");
        if (!out) {
            std::perror("tillora-pin-simulator: path file");
            return 1;
        }
        std::fprintf(out, "%s\n", name);
        std::fclose(out);
    }
    std::printf("tillora-pin-simulator: PIN terminal on %s\n", name);
    std::fflush(stdout);

    std::string pending, lastAnswer;
    std::set<std::string> silentOrders;  // orders whose ,14 answer was already cut off
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 500) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            ::usleep(20000);
            continue;
        }
        pending.append(buffer, size_t(n));
        while (!pending.empty()) {
            if (pending[0] == STX) {
                if (pending.size() < 63)
                    break;
                const std::string cents = pending.substr(14, 11);
                const std::string order = pending.substr(45, 6);
                if (cents.compare(9, 2, "15") == 0) {
                    std::printf("tillora-pin-simulator: payment of %s cents taken, its ACK lost\n", cents.c_str());
                    std::fflush(stdout);
                } else {
                    Send(master, std::string(1, ACK));
                }
                if (cents.compare(9, 2, "14") == 0 && silentOrders.insert(order).second) {
                    std::printf("tillora-pin-simulator: payment of %s cents taken, answer cut off\n", cents.c_str());
                    std::fflush(stdout);
                    Send(master, Answer(cents, '0').substr(0, 20));
                    lastAnswer.clear();
                    pending.erase(0, 63);
                    continue;
                }
                lastAnswer = Answer(cents, cents.compare(9, 2, "13") == 0 ? '1' : '0');
                std::printf("tillora-pin-simulator: payment of %s cents\n", cents.c_str());
                std::fflush(stdout);
                Send(master, lastAnswer);
                pending.erase(0, 63);
            } else {
                if (pending[0] == NAK && !lastAnswer.empty())
                    Send(master, lastAnswer);
                pending.erase(0, 1);
            }
        }
    }
}
