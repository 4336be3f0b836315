// ondrix-drive: command-line control of the drives, for people and tests.

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: ondrix-drive COMMAND ...\n");
    return 2;
}
