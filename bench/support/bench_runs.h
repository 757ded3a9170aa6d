// What the benchmarks over a generated clinic share: where the clinic file
// comes from, an administrator who may see everything, letting queued work
// run, and the median of timed runs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <optional>
#include <vector>

#include "core/current_user.h"
#include "core/delivery_queue.h"

namespace kalvo::bench {

class Administrator : public CurrentUserInfo {
public:
    QString currentUserId() const override { return QStringLiteral("admin"); }
    QString currentUserRole() const override { return QStringLiteral("admin"); }
    QString currentUserEmail() const override { return QString(); }
    bool hasPermission(const QString&) const override { return true; }
    void logout() override {}
};

// The clinic a run reads. "--generate DIR" makes it in DIR: this run is then
// the generating child and main returns `exitCode`. "--clinic DIR" reads one
// made before; with neither, a child run of this program makes one in
// `scratch` (the clinic file is made apart from the run that times it),
// given `childFlags` after the folder. Flags of the run's own may follow.
struct ClinicRun {
    QString folder;
    std::optional<int> exitCode;
};

inline ClinicRun clinicRun(const QCoreApplication& app, const QString& scratch,
                           const std::function<void(const QString&)>& generate, const QStringList& childFlags = {}) {
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--generate")) {
        generate(args[2]);
        return {args[2], 0};
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--clinic")) return {args[2], std::nullopt};
    if (QProcess::execute(app.applicationFilePath(), QStringList{QStringLiteral("--generate"), scratch} + childFlags) !=
        0) {
        std::fprintf(stderr, "generating the clinic file failed\n");
        return {scratch, 1};
    }
    return {scratch, std::nullopt};
}

// Runs what is queued: deliveries, posted events, layouts and paints.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        while (!DeliveryQueue::instance().isEmpty()) QCoreApplication::processEvents();
    }
}

// The CPU time this thread has used, in milliseconds: on a machine shared
// with other work it tells what a step costs apart from waiting for a core.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median of `runs` runs, in milliseconds; `step` is timed, `after` is not.
template <class Step, class After>
double medianMs(int runs, Step step, After after) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        after(i);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <class Step>
double medianMs(int runs, Step step) {
    return medianMs(runs, step, [](int) {});
}

}  // namespace kalvo::bench
