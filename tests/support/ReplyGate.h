#pragma once

#include <QObject>
#include <atomic>
#include <memory>

// A point where fake server replies wait until the test opens it, so a test acts while a
// download is surely under way instead of counting on a slow body. The test keeps one
// (std::make_shared) and hands it to the responses that should hold; opening it lets every
// waiting reply go on, and later ones pass. It may be opened from any thread.
//
//   auto gate = std::make_shared<ReplyGate>();
//   response.gate = gate;                          // hold after the first bytes of the body
//   WAIT_VERIFY(gate->reached());
//   ... the download is under way ...
//   gate->open();
class ReplyGate : public QObject {
    Q_OBJECT
public:
    // A reply has come to the gate (and waits there while it is shut).
    bool reached() const { return m_reached; }
    bool isOpen() const { return m_open; }
    void open();

    // Called by the server's connections.
    void arrive() { m_reached = true; }

signals:
    void opened();

private:
    std::atomic<bool> m_reached = false;
    std::atomic<bool> m_open = false;
};
