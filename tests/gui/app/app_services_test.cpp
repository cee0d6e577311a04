/*
 * Exercises the Qt-side services: the single-instance lock with its raise request, SettingsStore,
 * recentListFile and popups::Script. SettingsStore reads and writes a user conf file plus a
 * separate ini file for recent files. recentListFile chooses where that ini file goes.
 * popups::Script, while it exists, records each popup and supplies scripted answers instead of
 * showing anything.
 */
#include "gui/app/SettingsStore.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/Popups.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kav {
namespace {

TEST(SingleInstanceTest, ASecondCopyIsRefusedAndRaisesTheFirst) {
    // The process id in the name keeps concurrent test runs from sharing one lock.
    const QString name = QString("kav-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    // The spy is attached before the second instance asks, so the signal cannot be missed.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.askFirstToRaise());
    // wait runs the event loop for up to 2000 ms so the first instance can receive the request.
    EXPECT_TRUE(raised.wait(2000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SettingsStoreTest, EachValueTakesItsOwnDefault) {
    QTemporaryDir dir;
    const QString user = dir.filePath("user.conf");
    struct Case {
        QVariant comPort;
        QVariant rate;
        int expectedPort;
        int expectedRate;
    };
    // Non-numeric text falls back exactly like an out-of-range number. The results match
    // applySettingLimits: 0 and 300 become 1, and 115200 and 4800 become 9600.
    const Case cases[] = {
        {0, 115200, 1, 9600},
        {300, 4800, 1, 9600},
        {12, 38400, 12, 38400},
        {"abc", "fast", 1, 9600},
        {QVariant(), QVariant(), 1, 9600},
    };
    for (const Case& c : cases) {
        {
            QSettings raw(user, QSettings::IniFormat);
            // Clearing drops the previous case's keys, so the absent case really has no keys.
            raw.clear();
            if (c.comPort.isValid()) {
                raw.setValue("ComPort", c.comPort);
            }
            if (c.rate.isValid()) {
                raw.setValue("MaxBdRate", c.rate);
            }
        }
        const PersistedSettings s = SettingsStore(user, dir.filePath("x.ini")).load(2);
        EXPECT_EQ(s.comPort, c.expectedPort) << c.comPort.toString().toStdString();
        EXPECT_EQ(s.maxBaudRate, c.expectedRate) << c.rate.toString().toStdString();
        // No file name is stored, so with 2 it becomes the family file.
        EXPECT_EQ(s.defaultFileName, "defqm2200.mem");
    }
}

// An installed program cannot keep its recent files beside itself in /usr/bin.
TEST(SettingsStoreTest, RecentListLivesBesideTheProgramOnlyWhereItCanBeWritten) {
    QTemporaryDir dir;
    // In a writable directory, the ini file sits beside the program as its name plus ".ini".
    // Otherwise it goes to config/Kav/<name>.ini, and the Kav directory is created.
    EXPECT_EQ(recentListFile(dir.filePath("kavprog"), "/unused"), dir.filePath("kavprog.ini"));
    const QString config = dir.filePath("config");
    EXPECT_EQ(recentListFile("/nonexistent/bin/kavprog-eng", config),
              config + "/Kav/kavprog-eng.ini");
    EXPECT_TRUE(QDir(config + "/Kav").exists());
}

TEST(SettingsStoreTest, SavedValuesAndRecentFilesComeBack) {
    QTemporaryDir dir;
    const SettingsStore store(dir.filePath("user.conf"), dir.filePath("kavprog.ini"));
    // Nothing has been saved yet, so both flags read as on.
    EXPECT_TRUE(store.load(2).verifyAfterWrite) << "on until switched off";
    EXPECT_TRUE(store.load(2).backupBeforeWrite);
    // The fields are, in order: port, rate, default file, verify, backup.
    store.save({7, 19200, "/home/dealer/base.mem", false, false});
    const PersistedSettings s = store.load(2);
    EXPECT_FALSE(s.verifyAfterWrite);
    EXPECT_FALSE(s.backupBeforeWrite);
    EXPECT_EQ(s.comPort, 7);
    EXPECT_EQ(s.maxBaudRate, 19200);
    EXPECT_EQ(s.defaultFileName, "/home/dealer/base.mem");

    // Before any saveRecent there is no ini file, so loadRecent gives four empty entries.
    EXPECT_EQ(store.loadRecent(), (RecentFiles{"", "", "", ""})); // no ini file yet
    store.saveRecent({"a.mem", std::string(250, 'b'), "", "d.mem"});
    const RecentFiles recent = store.loadRecent();
    EXPECT_EQ(recent[0], "a.mem");
    // saveRecent trims the 250-character entry to 199, as trimRecentFiles does.
    EXPECT_EQ(recent[1], std::string(199, 'b'));
    EXPECT_EQ(recent[3], "d.mem");
    QSettings ini(dir.filePath("kavprog.ini"), QSettings::IniFormat);
    // Keys live under RecentMemFiles and count from File0, so the fourth entry is File3.
    EXPECT_EQ(ini.value("RecentMemFiles/File3").toString(), "d.mem");
}

TEST(PopupsTest, ScriptedAnswersAreRecorded) {
    popups::Script script;
    script.answer(true);
    // warn is recorded but uses no answer. The queued true goes to the first ask, and the second
    // ask, with no answers left, returns false. All three popups are recorded.
    popups::warn(nullptr, "Unable to open COM3.", "Error");
    EXPECT_TRUE(popups::ask(nullptr, "Continue?", "Warning", popups::Kind::Warning));
    EXPECT_FALSE(popups::ask(nullptr, "Again?", "Warning", popups::Kind::Question));
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].text, "Unable to open COM3.");
    EXPECT_EQ(script.shown[0].caption, "Error");
    EXPECT_EQ(script.shown[2].kind, popups::Kind::Question);
}

TEST(PopupsTest, InnerScriptAnswersUntilItEndsThenTheOuterOneAgain) {
    popups::Script outer;
    outer.answer(true);
    outer.nextFile("/radios/outer.mem");
    {
        // While the inner script exists it answers everything. Once its one file is used,
        // chooseFile returns empty, and ask returns false even though the outer script has an
        // answer queued.
        popups::Script inner;
        inner.nextFile("/radios/inner.mem");
        EXPECT_EQ(popups::chooseFile(nullptr, {false, "Open", "", ""}), "/radios/inner.mem");
        EXPECT_EQ(popups::chooseFile(nullptr, {true, "Save", "", ""}), "") << "none left: cancel";
        EXPECT_FALSE(popups::ask(nullptr, "Overwrite?", "Save", popups::Kind::Warning));
        ASSERT_EQ(inner.shown.size(), 3u);
        EXPECT_EQ(inner.shown[1].kind, popups::Kind::SaveFile);
    }
    // After the inner script ends, the outer one answers again and records only the two popups
    // shown since then.
    EXPECT_TRUE(popups::ask(nullptr, "Overwrite?", "Save", popups::Kind::Warning));
    EXPECT_EQ(popups::chooseFile(nullptr, {false, "Open", "", ""}), "/radios/outer.mem");
    EXPECT_EQ(outer.shown.size(), 2u);
}

} // namespace
} // namespace kav
