#pragma once
// Helpers for the window tests: stand-in windows under a registered name,
// and recorders for modal windows and the shell.
#include "core/windows.h"
#include "platform/seams.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace apptest {

// Registers a stand-in factory under name while it lives; what was
// registered before comes back afterwards.
class StandIn {
public:
    StandIn(const QString &name, core::windows::Factory make) : m_name(name), m_before(core::windows::factory(name)) {
        core::windows::add(name, std::move(make));
    }
    // A plain widget carrying the name as its object name.
    explicit StandIn(const QString &name)
        : StandIn(name, [name] {
              auto *w = new QWidget;
              w->setObjectName(name);
              return w;
          }) {}
    ~StandIn() {
        if (m_before)
            core::windows::add(m_name, m_before);
        else
            core::windows::remove(m_name);
    }

private:
    QString m_name;
    core::windows::Factory m_before;
};

// Takes a registered window away while it lives (for "not there yet").
class Absent {
public:
    explicit Absent(const QString &name) : m_name(name), m_before(core::windows::factory(name)) {
        core::windows::remove(name);
    }
    ~Absent() {
        if (m_before)
            core::windows::add(m_name, m_before);
    }

private:
    QString m_name;
    core::windows::Factory m_before;
};

// Records every modal show (object name and owner) and runs an optional
// action for a window by object name instead of a real modal loop.
struct ModalRecorder {
    struct Shown {
        QString name;
        QWidget *owner;
    };
    std::vector<Shown> shown;
    std::map<QString, std::function<void(QWidget *)>> actions;
    ModalRecorder() {
        platform::setModalAnswerer([this](QWidget *w) {
            shown.push_back({w->objectName(), w->parentWidget()});
            auto it = actions.find(w->objectName());
            if (it != actions.end())
                it->second(w);
            return 0;
        });
    }
    ~ModalRecorder() { platform::setModalAnswerer({}); }
    QStringList names() const {
        QStringList out;
        for (const auto &s : shown)
            out << s.name;
        return out;
    }
};

// Records what the shell was asked to open or start, and with which arguments.
struct ShellRecorder {
    QStringList opened;
    QList<QStringList> args;
    ShellRecorder() {
        platform::setShellAnswerer([this](const QString &what, const QStringList &a) {
            opened << what;
            args << a;
            return true;
        });
    }
    ~ShellRecorder() { platform::setShellAnswerer({}); }
};

} // namespace apptest
