#pragma once

#include <QByteArray>

// How long an emulator run must last to count as a normal game rather than a failure to start
// (3 s in the program), for as long as this object lives; programs the test starts inherit it.
// A test that ends a fake emulator itself sets 0, so that whenever it ends the run it is a
// normal one; a test of a quick failure sets a bound far above anything a loaded machine takes
// (kLongAfterAnyQuickExit), so that the failure is judged as one.
class ShortestNormalRun {
public:
    explicit ShortestNormalRun(double seconds)
        : m_before(qgetenv(kName)), m_wasSet(qEnvironmentVariableIsSet(kName)) {
        qputenv(kName, QByteArray::number(seconds));
    }
    ~ShortestNormalRun() {
        if (m_wasSet)
            qputenv(kName, m_before);
        else
            qunsetenv(kName);
    }
    ShortestNormalRun(const ShortestNormalRun&) = delete;
    ShortestNormalRun& operator=(const ShortestNormalRun&) = delete;

    static constexpr double kAnyRun = 0;
    static constexpr double kLongAfterAnyQuickExit = 3600;

private:
    static constexpr const char* kName = "CARTWHEEL_SHORTEST_NORMAL_RUN";
    QByteArray m_before;
    bool m_wasSet;
};
