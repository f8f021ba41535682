// The reference for bench_status: a Qt program that starts its QCoreApplication and ends.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
