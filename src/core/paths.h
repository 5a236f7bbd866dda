#pragma once
// Where the terminal keeps its settings store and its files (receipt copies, logs, dumps,
// signatures). Both are settable so several terminals can run on one machine and tests never
// touch the user's real folders:
//   settings store folder: option --config-dir, else ZEVPOS_CONFIG_DIR, else the user's config folder
//   data folder:           option --data-dir,   else ZEVPOS_DATA_DIR,   else the user's data folder
#include <QString>
#include <QStringList>

QString ConfigDir();
QString DataDir();
void SetConfigDir(const QString& dir);
void SetDataDir(const QString& dir);
// Reads --config-dir and --data-dir from the program's arguments.
void ApplyPathOptions(const QStringList& args);
