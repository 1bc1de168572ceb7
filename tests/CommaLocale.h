#pragma once
// Puts the process under a locale whose decimal separator is a comma, for tests that
// check that numbers are read and written with '.' whatever the locale. Uses an installed
// German or French locale when there is one; otherwise compiles a private de_DE locale
// with localedef into a temporary folder (nothing is installed). The C++ global locale
// gets a comma numpunct too. The destructor puts the "C" locale back.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <memory>
#include <string>

class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"})
            if (trySet(name)) break;
        if (!active_) compilePrivate();
        oldCpp_ = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
    ~CommaLocale() {
        std::locale::global(oldCpp_);
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_NUMERIC, "C");
        if (setPath_) unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // True when the C library's decimal point is now ','.
    bool active() const { return active_; }
    // Why no comma locale could be set, for the failure message.
    const std::string& problem() const { return problem_; }

private:
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    bool trySet(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        active_ = std::localeconv()->decimal_point[0] == ',';
        if (!active_) std::setlocale(LC_ALL, "C");
        return active_;
    }

    // Built once per test run and kept until the process ends.
    static QTemporaryDir& privateDir() {
        static QTemporaryDir dir;
        return dir;
    }

    void compilePrivate() {
        QTemporaryDir& dir_ = privateDir();
        const QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty() || !dir_.isValid()) {
            problem_ = "no comma-decimal locale is installed and localedef is not available";
            return;
        }
        if (QDir(dir_.filePath("de_DE.UTF-8")).exists()) {
            usePrivate(dir_);
            return;
        }
        QProcess p;
        p.start(localedef, {"-i", "de_DE", "-f", "UTF-8", dir_.filePath("de_DE.UTF-8")});
        if (!p.waitForFinished(60000) || !QDir(dir_.filePath("de_DE.UTF-8")).exists()) {
            problem_ =
                "no comma-decimal locale is installed and localedef could not build de_DE: " +
                p.readAllStandardError().toStdString();
            return;
        }
        usePrivate(dir_);
    }

    void usePrivate(const QTemporaryDir& dir) {
        setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
        setPath_ = true;
        if (!trySet("de_DE.UTF-8")) problem_ = "the privately built de_DE locale could not be set";
    }

    bool active_ = false;
    bool setPath_ = false;
    std::string problem_;
    std::locale oldCpp_;
};
