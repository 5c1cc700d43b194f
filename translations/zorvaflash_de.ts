<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>no such folder: %1</source>
        <translation>Ordner nicht gefunden: %1</translation>
    </message>
    <message>
        <source>not a folder: %1</source>
        <translation>kein Ordner: %1</translation>
    </message>
    <message>
        <source>cannot enter the folder %1: %2</source>
        <translation>kann nicht in den Ordner %1 wechseln: %2</translation>
    </message>
    <message>
        <source>Firmware update wizard for Vandrel CAN interfaces. Start it in the folder that holds the firmware packages, or name that folder.</source>
        <translation>Firmware-Aktualisierungsassistent für CAN-Schnittstellen von Vandrel. Starten Sie ihn in dem Ordner mit den Firmware-Paketen, oder geben Sie diesen Ordner an.</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The folder that holds the firmware packages; the program works in it.</source>
        <translation>Der Ordner mit den Firmware-Paketen; das Programm arbeitet darin.</translation>
    </message>
    <message>
        <source>[folder]</source>
        <translation>[Ordner]</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;; try --help</source>
        <translation>unerwartetes Argument „%1“; siehe --help</translation>
    </message>
    <message>
        <source>no display to show the window on (DISPLAY is not set)</source>
        <translation>keine Anzeige für das Fenster (DISPLAY ist nicht gesetzt)</translation>
    </message>
    <message>
        <source>cannot open the display &quot;%1&quot; to show the window on</source>
        <translation>die Anzeige &quot;%1&quot; für das Fenster lässt sich nicht öffnen</translation>
    </message>
</context>
<context>
    <name>DeviceModel</name>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
</context>
<context>
    <name>DeviceSelectionPage</name>
    <message>
        <source>Select Devices</source>
        <translation>Geräte auswählen</translation>
    </message>
    <message>
        <source>The following Vandrel Hardware is available:</source>
        <translation>Folgende Vandrel-Hardware ist verfügbar:</translation>
    </message>
    <message>
        <source>Select the device(s) you want to update, and click the Next button.</source>
        <translation>Wählen Sie die zu aktualisierenden Geräte aus und klicken Sie auf Weiter.</translation>
    </message>
    <message>
        <source>Flash LEDs</source>
        <translation>LEDs blinken lassen</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>Aktualisierungs&amp;verlauf...</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>Update History</source>
        <translation>Aktualisierungsverlauf</translation>
    </message>
    <message>
        <source>Filter by device name or serial</source>
        <translation>Nach Gerätename oder Seriennummer filtern</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>Als CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>no history to export</source>
        <translation>kein Verlauf zum Exportieren</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Als CSV exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>No history is kept.</source>
        <translation>Es wird kein Verlauf geführt.</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Es wurde noch keine Aktualisierung aufgezeichnet.</translation>
    </message>
    <message>
        <source>The history cannot be shown: %1 (%2).</source>
        <translation>Der Verlauf kann nicht angezeigt werden: %1 (%2).</translation>
    </message>
    <message>
        <source>The history cannot be read: %1.</source>
        <translation>Der Verlauf kann nicht gelesen werden: %1.</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Package</source>
        <translation>Paket</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>(working folder)</source>
        <translation>(Arbeitsordner)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keines)</translation>
    </message>
</context>
<context>
    <name>PlainTextLog</name>
    <message>
        <source>Save Log As...</source>
        <translation>Protokoll speichern unter...</translation>
    </message>
    <message>
        <source>Save Log As</source>
        <translation>Protokoll speichern unter</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The log could not be saved to %1:
%2</source>
        <translation>Das Protokoll konnte nicht unter %1 gespeichert werden:
%2</translation>
    </message>
</context>
<context>
    <name>ReadmePage</name>
    <message>
        <source>Readme</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Firmware Update Instructions</source>
        <translation>Anleitung zur Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>&amp;Choose Folder...</source>
        <translation>&amp;Ordner wählen...</translation>
    </message>
    <message>
        <source>&amp;Recent Folders</source>
        <translation>Zuletzt &amp;verwendete Ordner</translation>
    </message>
    <message>
        <source>The folder %1 holds no firmware: no update instructions (readme.txt) and no firmware package. Choose the folder that holds the firmware.</source>
        <translation>Der Ordner %1 enthält keine Firmware: weder eine Anleitung (readme.txt) noch ein Firmware-Paket. Wählen Sie den Ordner, der die Firmware enthält.</translation>
    </message>
    <message>
        <source>Choose the Firmware Folder</source>
        <translation>Firmware-Ordner wählen</translation>
    </message>
</context>
<context>
    <name>ReleaseNotes</name>
    <message>
        <source>Release Notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Cannot open %1: there is no such file.</source>
        <translation>%1 lässt sich nicht öffnen: Die Datei gibt es nicht.</translation>
    </message>
    <message>
        <source>Cannot open %1: the desktop has no program to open it with.</source>
        <translation>%1 lässt sich nicht öffnen: Es ist kein Programm eingerichtet, das sie öffnen kann.</translation>
    </message>
</context>
<context>
    <name>ReleaseNotesPage</name>
    <message>
        <source>ReleaseNotes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Click a button to view firmware release notes.</source>
        <translation>Klicken Sie auf eine Schaltfläche, um die Versionshinweise anzuzeigen.</translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>it is a symbolic link</source>
        <translation>dort liegt ein symbolischer Link</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>der Ordner existiert nicht</translation>
    </message>
    <message>
        <source>the file system is read-only</source>
        <translation>das Dateisystem ist schreibgeschützt</translation>
    </message>
    <message>
        <source>The lock that allows one update at a time on this computer cannot be used (%1: %2); this update goes on without it.</source>
        <translation>Die Sperre, die auf diesem Computer nur eine Aktualisierung zur Zeit zulässt, kann nicht verwendet werden (%1: %2); diese Aktualisierung läuft ohne sie weiter.</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>dort liegt keine normale Datei</translation>
    </message>
</context>
<context>
    <name>RunResults</name>
    <message>
        <source>updated</source>
        <translation>aktualisiert</translation>
    </message>
    <message>
        <source>programming failed (code %1)</source>
        <translation>Programmierung fehlgeschlagen (Code %1)</translation>
    </message>
    <message>
        <source>no package for it in this folder</source>
        <translation>kein passendes Paket in diesem Ordner</translation>
    </message>
    <message>
        <source>not programmed: an earlier device failed</source>
        <translation>nicht programmiert: ein früheres Gerät ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>not programmed: the run was ended by an error</source>
        <translation>nicht programmiert: der Durchlauf wurde durch einen Fehler beendet</translation>
    </message>
    <message>
        <source>not programmed: selected after its turn</source>
        <translation>nicht programmiert: erst nach seiner Reihe ausgewählt</translation>
    </message>
    <message>
        <source>Results: %1</source>
        <translation>Ergebnisse: %1</translation>
    </message>
    <message>
        <source>not programmed: the update was stopped</source>
        <translation>nicht programmiert: die Aktualisierung wurde angehalten</translation>
    </message>
    <message>
        <source>programmed; reports %1 as before; it may already have had this firmware</source>
        <translation>programmiert; meldet wie zuvor %1; hatte diese Firmware womöglich schon</translation>
    </message>
    <message>
        <source>programmed; not checked after a restart</source>
        <translation>programmiert; nach einem Neustart nicht geprüft</translation>
    </message>
    <message>
        <source>programmed, but missing after the restart</source>
        <translation>programmiert, fehlt aber nach dem Neustart</translation>
    </message>
    <message>
        <source>waiting for its turn</source>
        <translation>wartet, bis es an der Reihe ist</translation>
    </message>
    <message>
        <source>being programmed</source>
        <translation>wird programmiert</translation>
    </message>
    <message>
        <source>interrupted while being programmed</source>
        <translation>während der Programmierung unterbrochen</translation>
    </message>
    <message>
        <source>not reached: the run was interrupted</source>
        <translation>nicht erreicht: der Durchlauf wurde unterbrochen</translation>
    </message>
    <message>
        <source>%1 of %2 programmed; %3 changed version</source>
        <translation>%1 von %2 programmiert; %3 mit neuer Version</translation>
    </message>
    <message>
        <source>; %1 missing after the restart</source>
        <translation>; %1 nach dem Neustart nicht gefunden</translation>
    </message>
</context>
<context>
    <name>SqliteUpdateHistory</name>
    <message>
        <source>Qt&apos;s SQLite driver is not installed</source>
        <translation>der SQLite-Treiber von Qt ist nicht installiert</translation>
    </message>
    <message>
        <source>The update history is in use by another program; the results are written to it when it is free (%1).</source>
        <translation>Der Aktualisierungsverlauf wird von einem anderen Programm verwendet; die Ergebnisse werden eingetragen, sobald er frei ist (%1).</translation>
    </message>
    <message>
        <source>The update history is not being kept: %1 (%2).</source>
        <translation>Der Aktualisierungsverlauf wird nicht geführt: %1 (%2).</translation>
    </message>
    <message>
        <source>the folder %1 cannot be created</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>it was written by a newer version of this program</source>
        <translation>er wurde von einer neueren Version dieses Programms geschrieben</translation>
    </message>
    <message>
        <source>another program holds it</source>
        <translation>ein anderes Programm hält ihn belegt</translation>
    </message>
    <message>
        <source>there is no permission to write it</source>
        <translation>es fehlt die Berechtigung, ihn zu schreiben</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>die Datei kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the file is damaged or is not an update history</source>
        <translation>die Datei ist beschädigt oder kein Aktualisierungsverlauf</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>der Datenträger hat einen Fehler gemeldet</translation>
    </message>
    <message>
        <source>the database reported an error</source>
        <translation>die Datenbank hat einen Fehler gemeldet</translation>
    </message>
    <message>
        <source>the database reported error %1</source>
        <translation>die Datenbank hat den Fehler %1 gemeldet</translation>
    </message>
</context>
<context>
    <name>TextFileLoader</name>
    <message>
        <source>No instructions were found - cannot find </source>
        <translation>Keine Anleitung gefunden - nicht gefunden: </translation>
    </message>
    <message>
        <source>The rest of %1 is not shown: it is larger than %2 MiB.</source>
        <translation>Der Rest von %1 wird nicht angezeigt: die Datei ist größer als %2 MiB.</translation>
    </message>
</context>
<context>
    <name>UpdateEngine</name>
    <message>
        <source>No devices are selected.</source>
        <translation>Es sind keine Geräte ausgewählt.</translation>
    </message>
    <message>
        <source>Another update is running on this computer.</source>
        <translation>Auf diesem Computer läuft bereits eine Aktualisierung.</translation>
    </message>
    <message>
        <source>Writing firmware to Vandrel devices</source>
        <translation>Firmware wird auf Vandrel-Geräte geschrieben</translation>
    </message>
    <message>
        <source>The update was stopped by an error: %1</source>
        <translation>Die Aktualisierung wurde durch einen Fehler abgebrochen: %1</translation>
    </message>
    <message>
        <source>A device could not be restarted: %1</source>
        <translation>Ein Gerät konnte nicht neu gestartet werden: %1</translation>
    </message>
    <message>
        <source>Programming...</source>
        <translation>Programmierung läuft...</translation>
    </message>
    <message>
        <source>Programming device %1...</source>
        <translation>Gerät %1 wird programmiert...</translation>
    </message>
    <message>
        <source>Restarting device %1...</source>
        <translation>Gerät %1 wird neu gestartet...</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>Failure!</source>
        <translation>Fehlgeschlagen!</translation>
    </message>
    <message>
        <source>%1 earlier update(s) never finished: the program ended part-way. The update history marks them as interrupted.</source>
        <translation>%1 frühere Aktualisierung(en) wurde(n) nicht abgeschlossen: das Programm endete mittendrin. Der Aktualisierungsverlauf kennzeichnet sie als unterbrochen.</translation>
    </message>
</context>
<context>
    <name>UpdatePage</name>
    <message>
        <source>Update Firmware</source>
        <translation>Firmware aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Start Upgrade</source>
        <translation>Aktualisierung &amp;starten</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
</context>
<context>
    <name>WizardNavigation</name>
    <message>
        <source>Ready to start programming...</source>
        <translation>Bereit zum Programmieren...</translation>
    </message>
    <message>
        <source>No devices are selected.</source>
        <translation>Es sind keine Geräte ausgewählt.</translation>
    </message>
</context>
<context>
    <name>WizardWindow</name>
    <message>
        <source>Vandrel Firmware update</source>
        <translation>Vandrel Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>&lt;&lt; &amp;Back</source>
        <translation>&lt;&lt; &amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next &gt;&gt;</source>
        <translation>&amp;Weiter &gt;&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Neu einlesen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Select N&amp;one</source>
        <translation>&amp;Keine auswählen</translation>
    </message>
    <message>
        <source>Firmware update wizard</source>
        <translation>Assistent zur Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>The wizard&apos;s pages; Next and Back move between them</source>
        <translation>Die Seiten des Assistenten; Weiter und Zurück wechseln zwischen ihnen</translation>
    </message>
    <message>
        <source>Readme</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Select Devices</source>
        <translation>Geräte auswählen</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Update Firmware</source>
        <translation>Firmware aktualisieren</translation>
    </message>
    <message>
        <source>Firmware update instructions</source>
        <translation>Anleitung zur Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>The instructions from readme.txt in the working folder</source>
        <translation>Die Anleitung aus readme.txt im Arbeitsordner</translation>
    </message>
    <message>
        <source>Available Vandrel hardware</source>
        <translation>Verfügbare Vandrel-Hardware</translation>
    </message>
    <message>
        <source>Select the devices to update; the context menu flashes the LEDs of the selected devices</source>
        <translation>Wählen Sie die zu aktualisierenden Geräte aus; das Kontextmenü lässt die LEDs der ausgewählten Geräte blinken</translation>
    </message>
    <message>
        <source>Reads the attached devices again (F5)</source>
        <translation>Liest die angeschlossenen Geräte neu ein (F5)</translation>
    </message>
    <message>
        <source>Selects every device in the list (Ctrl+A)</source>
        <translation>Wählt alle Geräte der Liste aus (Strg+A)</translation>
    </message>
    <message>
        <source>Clears the selection of devices</source>
        <translation>Hebt die Auswahl der Geräte auf</translation>
    </message>
    <message>
        <source>Programs every selected device with its firmware package</source>
        <translation>Programmiert jedes ausgewählte Gerät mit seinem Firmware-Paket</translation>
    </message>
    <message>
        <source>Status of the firmware update</source>
        <translation>Stand der Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>Devices finished</source>
        <translation>Fertige Geräte</translation>
    </message>
    <message>
        <source>How many of the selected devices have been programmed</source>
        <translation>Wie viele der ausgewählten Geräte programmiert sind</translation>
    </message>
    <message>
        <source>Programming log</source>
        <translation>Programmierprotokoll</translation>
    </message>
    <message>
        <source>What the flashing libraries report while they program</source>
        <translation>Was die Programmierbibliotheken beim Programmieren melden</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Goes to the previous page</source>
        <translation>Geht zur vorigen Seite</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Goes to the next page</source>
        <translation>Geht zur nächsten Seite</translation>
    </message>
    <message>
        <source>Closes the wizard</source>
        <translation>Schließt den Assistenten</translation>
    </message>
    <message>
        <source>Cannot open the folder %1: %2</source>
        <translation>Der Ordner %1 lässt sich nicht öffnen: %2</translation>
    </message>
</context>
</TS>
