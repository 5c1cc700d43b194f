/*
 * Passes calls on to the inhibitor that the first acquire() creates from its module; until then,
 * or when loading failed, release() does nothing.
 */
#include "platform/SleepInhibitor.h"

#include "platform/LogCategories.h"
#include "platform/OnDemandLibrary.h"

void LazyLogindInhibitor::acquire(const QString& why) {
  if (!m_loaded) {
    // Set before the attempt, so a failed load is neither retried nor warned about again.
    m_loaded = true;
    QString problem;
    if (auto create = reinterpret_cast<NewLogindInhibitor>(
            moduleFunction(QStringLiteral("zorvaflash_logind"), kNewLogindInhibitor, &problem)))
      m_logind.reset(create());
    else
      qCWarning(lcDesktop) << "no sleep inhibitor, the computer may sleep during the update:"
                           << problem;
  }
  if (m_logind) m_logind->acquire(why);
}

void LazyLogindInhibitor::release() {
  if (m_logind) m_logind->release();
}
