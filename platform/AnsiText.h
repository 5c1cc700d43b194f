// The one conversion pair between the maker libraries' 8-bit texts and the program's text.
// The 8-bit encoding is the locale's (UTF-8 here); invalid bytes become U+FFFD and a leading
// byte-order mark is kept as a character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString fromAnsi(QByteArrayView bytes);
QByteArray toAnsi(QStringView text);
