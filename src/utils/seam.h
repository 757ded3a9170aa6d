// The one shape of a replaceable service: a small interface whose real
// implementation start-up installs into its slot, in one place, and whose
// fakes tests install over it. Every slot starts empty. A slot used while
// empty logs it at once (its first use, and again after each time it was
// emptied) and falls back on a stand-in, so nothing fails in silence;
// start-up names every slot it left empty.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <utility>

namespace kalvo {

class SeamSlot {
public:
    SeamSlot(const SeamSlot&) = delete;
    SeamSlot& operator=(const SeamSlot&) = delete;

    const QString& name() const { return _name; }
    virtual bool isInstalled() const = 0;

    // Every slot of the program, in the order they were made.
    static QList<const SeamSlot*> all();
    // The names of the slots nobody installed.
    static QStringList emptySlots();
    // Logs each empty slot; true when none is.
    static bool checkAllInstalled();

protected:
    explicit SeamSlot(QString name);
    ~SeamSlot();
    // Logs the use of the empty slot, once until it is installed again.
    void reportEmptyUse() const;
    void forgetEmptyUse() { _reported = false; }

private:
    QString _name;
    mutable std::atomic<bool> _reported{false};
};

// A slot for one implementation of I. `StandIn` is what an empty slot hands
// out after logging: a harmless implementation of I made on first need.
template <class I>
class Seam final : public SeamSlot {
public:
    using MakeStandIn = std::shared_ptr<I> (*)();
    // Runs after every install, for a slot whose listeners must hear that
    // the implementation changed.
    using AfterInstall = void (*)();

    Seam(QString name, MakeStandIn makeStandIn, AfterInstall afterInstall = nullptr)
        : SeamSlot(std::move(name)), _makeStandIn(makeStandIn), _afterInstall(afterInstall) {}

    // The installed implementation; the stand-in, logged, when none is.
    I& operator()() const {
        if (const auto& current = _installed) return *current;
        reportEmptyUse();
        if (!_standIn) _standIn = _makeStandIn();
        return *_standIn;
    }

    // Puts `implementation` in the slot and returns what it held, so a test
    // can put that back. Null empties the slot.
    std::shared_ptr<I> install(std::shared_ptr<I> implementation) {
        forgetEmptyUse();
        std::shared_ptr<I> previous = std::exchange(_installed, std::move(implementation));
        if (_afterInstall) _afterInstall();
        return previous;
    }

    // Installs `implementation` unless the slot holds one already.
    void installIfEmpty(std::shared_ptr<I> implementation) {
        if (!_installed) install(std::move(implementation));
    }

    bool isInstalled() const override { return bool(_installed); }

private:
    std::shared_ptr<I> _installed;
    MakeStandIn _makeStandIn;
    AfterInstall _afterInstall;
    mutable std::shared_ptr<I> _standIn;
};

}  // namespace kalvo
