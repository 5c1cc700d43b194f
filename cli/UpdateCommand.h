// The translation context of zorvaflash-update's own texts.
#pragma once

#include <QCoreApplication>

struct UpdateCommand {
  Q_DECLARE_TR_FUNCTIONS(UpdateCommand)
};
