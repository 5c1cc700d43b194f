// What the wizard's process sets up once, before its window is made: the designed fonts mapped
// to this system's, and the window's role for assistive tools. The translations are installed
// beside it (app/Translations.h).
#pragma once

void setUpWizardProcess();
