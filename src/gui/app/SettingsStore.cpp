/*
 * Reads and writes two stores: the per-user settings, kept in the platform's native store under
 * organisation and application or in an ini file when a path is given, and the recent-file list in
 * an ini file. load reads each key into an optional, leaving it empty when absent or unreadable,
 * and lets applySettingLimits turn these into the values in force; save writes the five keys back.
 * Every call opens its own QSettings, so nothing is held between calls.
 */
#include "gui/app/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace kav {

namespace {

constexpr const char* kOrganisation = "Kav";
constexpr const char* kApplication = "QM2200";
constexpr const char* kRecentSection = "RecentMemFiles";

// An empty path picks the native per-user store; any other path is opened as an ini file.
std::unique_ptr<QSettings> userSettings(const QString& file) {
    if (file.isEmpty()) {
        return std::make_unique<QSettings>(kOrganisation, kApplication);
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// A stored number, or nullopt when the key is missing or its text does not convert, so stored text
// "abc" gives nullopt rather than 0.
std::optional<long long> number(const QSettings& s, const char* key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    bool ok = false;
    const long long value = s.value(key).toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

// A switch as the store keeps it; nullopt when missing or not a truth value.
std::optional<bool> flag(const QSettings& s, const char* key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    // Lowercasing first makes "True" and "TRUE" count as true; any other text, such as "yes",
    // gives nullopt.
    const QString text = s.value(key).toString().toLower();
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return std::nullopt;
}

} // namespace

// The ini name comes from the executable's complete base name, so "/opt/x/kavprog" gives
// "kavprog.ini"; only when that folder is not writable is "<configFolder>/Kav" created if missing
// and used instead.
QString recentListFile(const QString& executable, const QString& configFolder) {
    const QFileInfo exe(executable);
    const QString name = exe.completeBaseName() + ".ini";
    if (QFileInfo(exe.absolutePath()).isWritable()) {
        return exe.absolutePath() + "/" + name;
    }
    QDir().mkpath(configFolder + "/" + kOrganisation);
    return configFolder + "/" + kOrganisation + "/" + name;
}

// An empty iniFile is resolved once, here, from the running executable and the generic config
// location, which needs a QCoreApplication to exist; an empty userFile is kept and resolved on
// each load and save.
SettingsStore::SettingsStore(QString userFile, QString iniFile)
    : userFile_(std::move(userFile)),
      iniFile_(iniFile.isEmpty() ? recentListFile(QCoreApplication::applicationFilePath(),
                                                  QStandardPaths::writableLocation(
                                                      QStandardPaths::GenericConfigLocation))
                                 : std::move(iniFile)) {}

PersistedSettings SettingsStore::load(std::uint32_t buildModelMask) const {
    const auto s = userSettings(userFile_);
    StoredSettings stored;
    stored.comPort = number(*s, "ComPort");
    stored.maxBaudRate = number(*s, "MaxBdRate");
    // DefaultFile is read only when present, so a missing key leaves the field as StoredSettings
    // starts it.
    if (s->contains("DefaultFile")) {
        stored.defaultFileName = s->value("DefaultFile").toString().toStdString();
    }
    stored.verifyAfterWrite = flag(*s, "VerifyAfterWrite");
    stored.backupBeforeWrite = flag(*s, "BackupBeforeWrite");
    return applySettingLimits(stored, buildModelMask);
}

void SettingsStore::save(const PersistedSettings& settings) const {
    // The values are written as given; QSettings writes them out when s is destroyed at the end of
    // the method.
    const auto s = userSettings(userFile_);
    s->setValue("ComPort", settings.comPort);
    s->setValue("MaxBdRate", settings.maxBaudRate);
    s->setValue("DefaultFile", QString::fromStdString(settings.defaultFileName));
    s->setValue("VerifyAfterWrite", settings.verifyAfterWrite);
    s->setValue("BackupBeforeWrite", settings.backupBeforeWrite);
}

RecentFiles SettingsStore::loadRecent() const {
    QSettings ini(iniFile_, QSettings::IniFormat);
    ini.beginGroup(kRecentSection);
    RecentFiles entries;
    // The loop runs over every slot of entries, reading File0, File1, ... in turn; a missing key
    // leaves that slot empty before trimRecentFiles sees the list.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = ini.value(QString("File%1").arg(i)).toString().toStdString();
    }
    return trimRecentFiles(entries);
}

void SettingsStore::saveRecent(const RecentFiles& entries) const {
    QSettings ini(iniFile_, QSettings::IniFormat);
    ini.beginGroup(kRecentSection);
    // Every slot is written, empty ones too, so a shorter list overwrites the keys left by a
    // longer one saved before.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ini.setValue(QString("File%1").arg(i), QString::fromStdString(entries[i]));
    }
}

} // namespace kav
