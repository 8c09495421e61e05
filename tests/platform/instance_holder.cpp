// Runs the single-instance guard on the folder given: prints "lead" and then "raised" for each
// later start that hands over, or "handed over" and ends when another copy runs.

#include "platform/single_instance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.lead()) {
        std::puts("handed over");
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] {
        std::puts("raised");
        std::fflush(stdout);
    });
    std::puts("lead");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
