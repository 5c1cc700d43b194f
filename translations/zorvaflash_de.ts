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
    <message>
        <source>No device found.</source>
        <translation>Kein Gerät gefunden.</translation>
    </message>
    <message>
        <source>Libraries loaded: %1.</source>
        <translation>Geladene Bibliotheken: %1.</translation>
    </message>
</context>
<context>
    <name>HistoryCheck</name>
    <message>
        <source>the default, no setting names a store</source>
        <translation>der Vorgabe, keine Einstellung nennt einen Speicher</translation>
    </message>
    <message>
        <source>the environment variable %1</source>
        <translation>der Umgebungsvariablen %1</translation>
    </message>
    <message>
        <source>%1, history/database</source>
        <translation>%1, history/database</translation>
    </message>
    <message>
        <source>Store: %1 (from %2)
</source>
        <translation>Speicher: %1 (aus %2)
</translation>
    </message>
    <message>
        <source>Bench: %1 (from %2)
</source>
        <translation>Prüfplatz: %1 (aus %2)
</translation>
    </message>
    <message>
        <source>the host name</source>
        <translation>dem Rechnernamen</translation>
    </message>
    <message>
        <source>%1, bench/name</source>
        <translation>%1, bench/name</translation>
    </message>
    <message>
        <source>Note: the bench name comes from a system-wide file; every PC given the same file gets the same name.
</source>
        <translation>Hinweis: der Name des Prüfplatzes kommt aus einer systemweiten Datei; jeder PC mit derselben Datei erhält denselben Namen.
</translation>
    </message>
    <message>
        <source>The store cannot be used: %1</source>
        <translation>Der Speicher ist nicht verwendbar: %1</translation>
    </message>
    <message>
        <source>The store was reached and takes a write (rolled back).
</source>
        <translation>Der Speicher ist erreichbar und nimmt einen Schreibvorgang an (zurückgenommen).
</translation>
    </message>
    <message>
        <source>The store cannot be written: %1</source>
        <translation>In den Speicher kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>No update waits in the journal %1.
</source>
        <translation>Im Journal %1 wartet keine Aktualisierung.
</translation>
    </message>
    <message>
        <source>All is well.
</source>
        <translation>Alles in Ordnung.
</translation>
    </message>
    <message>
        <source>Not all is well.
</source>
        <translation>Nicht alles ist in Ordnung.
</translation>
    </message>
    <message numerus="yes">
        <source>%n run(s) wait in the journal %1 to be written to the store.</source>
        <translation>
            <numerusform>%n Lauf wartet im Journal %1 darauf, in den Speicher geschrieben zu werden.</numerusform>
            <numerusform>%n Läufe warten im Journal %1 darauf, in den Speicher geschrieben zu werden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>&apos;history&apos; takes no argument</source>
        <translation>„history“ nimmt kein Argument</translation>
    </message>
    <message>
        <source>--%1 takes a date (YYYY-MM-DD) or an ISO time, not &apos;%2&apos;</source>
        <translation>--%1 erwartet ein Datum (JJJJ-MM-TT) oder eine ISO-Zeit, nicht „%2“</translation>
    </message>
    <message>
        <source>--outcome takes stored outcome codes or succeeded, failed, attempted, not &apos;%1&apos;</source>
        <translation>--outcome erwartet gespeicherte Ergebniscodes oder succeeded, failed, attempted, nicht „%1“</translation>
    </message>
    <message>
        <source>--summary and --latest do not go together</source>
        <translation>--summary und --latest passen nicht zusammen</translation>
    </message>
    <message>
        <source>--json and --csv do not go together</source>
        <translation>--json und --csv passen nicht zusammen</translation>
    </message>
    <message>
        <source>--by takes bench, day, hour, firmware or device, not &apos;%1&apos;</source>
        <translation>--by erwartet bench, day, hour, firmware oder device, nicht „%1“</translation>
    </message>
    <message>
        <source>--firmware-below takes a version of up to four dotted numbers, not &apos;%1&apos;</source>
        <translation>--firmware-below erwartet eine Version aus bis zu vier Zahlen mit Punkten, nicht „%1“</translation>
    </message>
    <message>
        <source>updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>succeeded</source>
        <translation>erfolgreich</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>retries</source>
        <translation>Wiederholungen</translation>
    </message>
    <message>
        <source>first-pass yield</source>
        <translation>Erstdurchlauf-Ausbeute</translation>
    </message>
    <message>
        <source>--limit takes a number of updates, not &apos;%1&apos;</source>
        <translation>--limit erwartet eine Anzahl von Aktualisierungen, nicht „%1“</translation>
    </message>
    <message>
        <source>zorvaflash-update: the update history in %1 cannot be read: %2
</source>
        <translation>zorvaflash-update: der Aktualisierungsverlauf in %1 kann nicht gelesen werden: %2
</translation>
    </message>
    <message>
        <source>Update history in %1
</source>
        <translation>Aktualisierungsverlauf in %1
</translation>
    </message>
    <message>
        <source>No update has been recorded that matches.
</source>
        <translation>Es wurde keine passende Aktualisierung aufgezeichnet.
</translation>
    </message>
    <message>
        <source>--follow goes with neither --summary, --latest nor --limit</source>
        <translation>--follow geht weder mit --summary, --latest noch mit --limit</translation>
    </message>
    <message>
        <source>it cannot be followed</source>
        <translation>er kann nicht verfolgt werden</translation>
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
        <source>another export is under way</source>
        <translation>ein anderer Export läuft noch</translation>
    </message>
    <message>
        <source>Exporting CSV...</source>
        <translation>CSV wird exportiert...</translation>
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
        <source>The history cannot be shown: %1 (%2).</source>
        <translation>Der Verlauf kann nicht angezeigt werden: %1 (%2).</translation>
    </message>
    <message>
        <source>The history cannot be read: %1.</source>
        <translation>Der Verlauf kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>History in %1</source>
        <translation>Verlauf in %1</translation>
    </message>
    <message>
        <source>Bench</source>
        <translation>Prüfplatz</translation>
    </message>
    <message>
        <source>All outcomes</source>
        <translation>Alle Ergebnisse</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Not programmed</source>
        <translation>Nicht programmiert</translation>
    </message>
    <message>
        <source>From any day</source>
        <translation>Ab jedem Tag</translation>
    </message>
    <message>
        <source>Through any day</source>
        <translation>Bis zu jedem Tag</translation>
    </message>
    <message>
        <source>&amp;Updates</source>
        <translation>&amp;Aktualisierungen</translation>
    </message>
    <message>
        <source>&amp;Overview</source>
        <translation>Ü&amp;bersicht</translation>
    </message>
    <message>
        <source>Per hour, today</source>
        <translation>Pro Stunde, heute</translation>
    </message>
    <message>
        <source>Per hour, 7 days</source>
        <translation>Pro Stunde, 7 Tage</translation>
    </message>
    <message>
        <source>Per day, 30 days</source>
        <translation>Pro Tag, 30 Tage</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Last result</source>
        <translation>Letztes Ergebnis</translation>
    </message>
    <message>
        <source>First-pass yield today</source>
        <translation>Erstdurchlauf-Ausbeute heute</translation>
    </message>
    <message>
        <source>The overview cannot be read: %1.</source>
        <translation>Die Übersicht kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>Live: shown as the benches record.</source>
        <translation>Live: angezeigt, sobald die Prüfplätze aufzeichnen.</translation>
    </message>
    <message>
        <source>Updates per day</source>
        <translation>Aktualisierungen pro Tag</translation>
    </message>
    <message>
        <source>Updates per hour</source>
        <translation>Aktualisierungen pro Stunde</translation>
    </message>
    <message>
        <source>first-pass yield today: %1 (%2 of %3 units)</source>
        <translation>Erstdurchlauf-Ausbeute heute: %1 (%2 von %3 Geräten)</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Programming %1 (%2) since %3</source>
        <translation>Programmiert %1 (%2) seit %3</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>%1 (%2): %3, %4</source>
        <translation>%1 (%2): %3, %4</translation>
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
    <message>
        <source>Bench</source>
        <translation>Prüfplatz</translation>
    </message>
</context>
<context>
    <name>HistoryQuery</name>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Es wurde noch keine Aktualisierung aufgezeichnet.</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>the server asks for a password that ~/.pgpass (or the file PGPASSFILE names) does not hold</source>
        <translation>der Server verlangt ein Passwort, das ~/.pgpass (oder die in PGPASSFILE genannte Datei) nicht enthält</translation>
    </message>
    <message>
        <source>the server does not let this user in (the role does not exist, or pg_hba.conf has no line for this bench)</source>
        <translation>der Server lässt diesen Benutzer nicht zu (die Rolle existiert nicht, oder pg_hba.conf hat keine Zeile für diesen Prüfplatz)</translation>
    </message>
    <message>
        <source>the database does not exist on the server</source>
        <translation>die Datenbank existiert auf dem Server nicht</translation>
    </message>
    <message>
        <source>there is no permission to write it</source>
        <translation>es fehlt die Berechtigung, ihn zu schreiben</translation>
    </message>
    <message>
        <source>the server is out of space or memory</source>
        <translation>dem Server fehlt Speicherplatz oder Arbeitsspeicher</translation>
    </message>
    <message>
        <source>the server cannot be reached</source>
        <translation>der Server ist nicht erreichbar</translation>
    </message>
    <message>
        <source>the server took too long to answer</source>
        <translation>der Server hat zu lange nicht geantwortet</translation>
    </message>
    <message>
        <source>another program holds the history</source>
        <translation>ein anderes Programm hält den Verlauf belegt</translation>
    </message>
    <message>
        <source>another session on the server holds the history&apos;s schema lock</source>
        <translation>eine andere Sitzung auf dem Server hält die Schemasperre des Verlaufs</translation>
    </message>
    <message>
        <source>the program is ending</source>
        <translation>das Programm wird beendet</translation>
    </message>
    <message>
        <source>the database reported error %1</source>
        <translation>die Datenbank hat den Fehler %1 gemeldet</translation>
    </message>
    <message>
        <source>another program holds it</source>
        <translation>ein anderes Programm hält ihn belegt</translation>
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
        <source>the folder %1 cannot be created</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Qt&apos;s PostgreSQL driver is not installed (install the package libqt6sql6-psql)</source>
        <translation>Qts PostgreSQL-Treiber ist nicht installiert (installieren Sie das Paket libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>Qt&apos;s SQLite driver is not installed (install the package libqt6sql6-sqlite)</source>
        <translation>Qts SQLite-Treiber ist nicht installiert (installieren Sie das Paket libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>it was written by a newer version of this program</source>
        <translation>er wurde von einer neueren Version dieses Programms geschrieben</translation>
    </message>
    <message>
        <source>the journal of run %1 has no start</source>
        <translation>im Journal des Laufs %1 fehlt dessen Beginn</translation>
    </message>
    <message>
        <source>the program&apos;s history module cannot be loaded (%1)</source>
        <translation>das Verlaufsmodul des Programms kann nicht geladen werden (%1)</translation>
    </message>
</context>
<context>
    <name>JournalledHistory</name>
    <message>
        <source>The update history could not all be written to %1; what is missing waits in %2, and the next start of zorvaflash_gui or zorvaflash-update writes it.</source>
        <translation>Der Aktualisierungsverlauf konnte nicht vollständig in %1 geschrieben werden; der Rest wartet in %2 und wird beim nächsten Start von zorvaflash_gui oder zorvaflash-update geschrieben.</translation>
    </message>
    <message>
        <source>The update history %1 is in use by another program; the results wait in %2 and are written to it when it is free.</source>
        <translation>Der Aktualisierungsverlauf %1 wird von einem anderen Programm benutzt; die Ergebnisse warten in %2 und werden geschrieben, sobald er frei ist.</translation>
    </message>
    <message>
        <source>The update history cannot be written to %1 now: %2. The results wait in %3 and are written to it as soon as it can be.</source>
        <translation>Der Aktualisierungsverlauf kann jetzt nicht in %1 geschrieben werden: %2. Die Ergebnisse warten in %3 und werden geschrieben, sobald es möglich ist.</translation>
    </message>
    <message>
        <source>The update history&apos;s journal cannot be written: %1.</source>
        <translation>Das Journal des Aktualisierungsverlaufs kann nicht geschrieben werden: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n earlier update(s) never finished: the program ended part-way. The update history marks them as interrupted.</source>
        <translation>
            <numerusform>%n frühere Aktualisierung wurde nie beendet: Das Programm endete mittendrin. Der Aktualisierungsverlauf kennzeichnet sie als unterbrochen.</numerusform>
            <numerusform>%n frühere Aktualisierungen wurden nie beendet: Das Programm endete mittendrin. Der Aktualisierungsverlauf kennzeichnet sie als unterbrochen.</numerusform>
        </translation>
    </message>
    <message>
        <source>The update history could not all be written to %1, and the journal could not keep it: the last update is not recorded.</source>
        <translation>Der Aktualisierungsverlauf konnte nicht vollständig in %1 geschrieben werden, und das Journal konnte ihn nicht aufbewahren: Die letzte Aktualisierung ist nicht aufgezeichnet.</translation>
    </message>
    <message>
        <source>the update history %1 does not answer</source>
        <translation>der Aktualisierungsverlauf %1 antwortet nicht</translation>
    </message>
    <message>
        <source>the update history %1 refused it</source>
        <translation>der Aktualisierungsverlauf %1 hat ihn abgelehnt</translation>
    </message>
    <message>
        <source>Another computer records its updates in %1 under this computer&apos;s bench name %2; give each bench PC a name of its own (the setting bench/name).</source>
        <translation>Ein anderer Computer zeichnet seine Aktualisierungen in %1 unter dem Prüfplatznamen %2 dieses Computers auf; geben Sie jedem Prüfplatz-PC einen eigenen Namen (die Einstellung bench/name).</translation>
    </message>
    <message>
        <source>The update history cannot be written to %1 now: %2, and its journal cannot keep the results either.</source>
        <translation>Der Aktualisierungsverlauf kann jetzt nicht in %1 geschrieben werden: %2, und sein Journal kann die Ergebnisse auch nicht aufbewahren.</translation>
    </message>
    <message>
        <source>%1 in the update history&apos;s journal is left alone: %2.</source>
        <translation>%1 im Journal des Aktualisierungsverlaufs bleibt unberührt: %2.</translation>
    </message>
    <message>
        <source>it is not a journal file of this user (a link, a folder or another user&apos;s file)</source>
        <translation>es ist keine Journaldatei dieses Benutzers (ein Link, ein Ordner oder die Datei eines anderen Benutzers)</translation>
    </message>
    <message>
        <source>The journal file %1 cannot be read as a journal; it is kept as %2 and is not sent to the update history.</source>
        <translation>Die Journaldatei %1 kann nicht als Journal gelesen werden; sie wird als %2 aufbewahrt und nicht an den Aktualisierungsverlauf gesendet.</translation>
    </message>
    <message>
        <source>it cannot be read as a journal</source>
        <translation>sie kann nicht als Journal gelesen werden</translation>
    </message>
    <message>
        <source>The update history %1 refuses the update %2: %3. It is not recorded.</source>
        <translation>Der Aktualisierungsverlauf %1 lehnt die Aktualisierung %2 ab: %3. Sie ist nicht aufgezeichnet.</translation>
    </message>
    <message>
        <source>The update history %1 refuses the update %2: %3. It is kept in %4 and offered again at the next start.</source>
        <translation>Der Aktualisierungsverlauf %1 lehnt die Aktualisierung %2 ab: %3. Sie wird in %4 aufbewahrt und beim nächsten Start erneut angeboten.</translation>
    </message>
    <message>
        <source>the journal cannot be written (%1), and %2</source>
        <translation>das Journal kann nicht geschrieben werden (%1), und %2</translation>
    </message>
    <message numerus="yes">
        <source>The update history %1 is reached again; %n waiting update(s) sent.</source>
        <translation>
            <numerusform>Der Aktualisierungsverlauf %1 ist wieder erreichbar; %n wartende Aktualisierung gesendet.</numerusform>
            <numerusform>Der Aktualisierungsverlauf %1 ist wieder erreichbar; %n wartende Aktualisierungen gesendet.</numerusform>
        </translation>
    </message>
    <message>
        <source>The update history %1 does not answer (nothing written for %2 seconds). The results wait in %3 and are written to it when it answers.</source>
        <translation>Der Aktualisierungsverlauf %1 antwortet nicht (seit %2 Sekunden nichts geschrieben). Die Ergebnisse warten in %3 und werden hineingeschrieben, sobald er antwortet.</translation>
    </message>
</context>
<context>
    <name>LineChart</name>
    <message>
        <source>Succeeded</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstige</translation>
    </message>
    <message>
        <source>No updates in this period.</source>
        <translation>Keine Aktualisierungen in diesem Zeitraum.</translation>
    </message>
</context>
<context>
    <name>LogFile</name>
    <message>
        <source>Log saved: %1</source>
        <translation>Protokoll gespeichert: %1</translation>
    </message>
    <message>
        <source>Program: %1</source>
        <translation>Programm: %1</translation>
    </message>
    <message>
        <source>Working folder: %1</source>
        <translation>Arbeitsordner: %1</translation>
    </message>
    <message>
        <source>Devices of the run: none (no update has been started)</source>
        <translation>Geräte des Laufs: keine (es wurde noch kein Update gestartet)</translation>
    </message>
    <message>
        <source>Devices of the run: %1</source>
        <translation>Geräte des Laufs: %1</translation>
    </message>
    <message>
        <source>%1, serial %2, device index %3, firmware %4</source>
        <translation>%1, Seriennummer %2, Geräteindex %3, Firmware %4</translation>
    </message>
</context>
<context>
    <name>OnDemandLibrary</name>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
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
    <message>
        <source>To read release notes here, install xdg-utils and a program that shows text files.</source>
        <translation>Um Versionshinweise hier zu lesen, installieren Sie xdg-utils und ein Programm, das Textdateien anzeigt.</translation>
    </message>
</context>
<context>
    <name>ReleaseList</name>
    <message>
        <source>it is missing</source>
        <translation>sie fehlt</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>line %1 of SHA256SUMS is not a checksum line</source>
        <translation>Zeile %1 von SHA256SUMS ist keine Prüfsummenzeile</translation>
    </message>
    <message>
        <source>line %1 of SHA256SUMS names a file outside the folder: %2</source>
        <translation>Zeile %1 von SHA256SUMS nennt eine Datei außerhalb des Ordners: %2</translation>
    </message>
    <message>
        <source>SHA256SUMS lists %1 twice, with different sums</source>
        <translation>SHA256SUMS führt %1 zweimal auf, mit verschiedenen Summen</translation>
    </message>
    <message>
        <source>SHA256SUMS lists no file</source>
        <translation>SHA256SUMS führt keine Datei auf</translation>
    </message>
    <message>
        <source>SHA256SUMS is too large to be a release list</source>
        <translation>SHA256SUMS ist zu groß für eine Freigabeliste</translation>
    </message>
    <message>
        <source>SHA256SUMS cannot be read: %1</source>
        <translation>SHA256SUMS kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the folder cannot be read: %1</source>
        <translation>der Ordner kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 leads out of the folder</source>
        <translation>%1 führt aus dem Ordner hinaus</translation>
    </message>
    <message>
        <source>%1 differs from SHA256SUMS</source>
        <translation>%1 weicht von SHA256SUMS ab</translation>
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
    <name>RunJournal</name>
    <message>
        <source>the folder %1 cannot be created</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 cannot be created: %2</source>
        <translation>%1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>the journal is not open</source>
        <translation>das Journal ist nicht geöffnet</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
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
        <source>it is not a regular file</source>
        <translation>dort liegt keine normale Datei</translation>
    </message>
    <message>
        <source>No device was programmed: the lock that allows one update at a time on this computer cannot be used (%1: %2). Ask the administrator to restore it, or set ZORVAFLASH_RUN_LOCK to another file for every program that updates these devices.</source>
        <translation>Es wurde kein Gerät programmiert: Die Sperre, die auf diesem Computer nur eine Aktualisierung zur Zeit zulässt, kann nicht verwendet werden (%1: %2). Bitten Sie den Administrator, sie wiederherzustellen, oder setzen Sie ZORVAFLASH_RUN_LOCK für jedes Programm, das diese Geräte aktualisiert, auf eine andere Datei.</translation>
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
    <message>
        <source>not programmed: it is no longer attached at index %1</source>
        <translation>nicht programmiert: es ist nicht mehr unter Index %1 angeschlossen</translation>
    </message>
    <message>
        <source>not programmed: it was no longer attached at its index</source>
        <translation>nicht programmiert: es war nicht mehr unter seinem Index angeschlossen</translation>
    </message>
</context>
<context>
    <name>StoreAddress</name>
    <message>
        <source>the address holds a password, which would be readable in settings and process lists; remove it and put the password in ~/.pgpass or the file PGPASSFILE names</source>
        <translation>die Adresse enthält ein Passwort, das in Einstellungen und Prozesslisten lesbar wäre; entfernen Sie es und legen Sie das Passwort in ~/.pgpass oder der in PGPASSFILE genannten Datei ab</translation>
    </message>
    <message>
        <source>a setting has no &quot;=&quot;</source>
        <translation>einer Einstellung fehlt das „=“</translation>
    </message>
    <message>
        <source>a quoted value has no closing quote</source>
        <translation>einem Wert in Anführungszeichen fehlt das schließende Zeichen</translation>
    </message>
    <message>
        <source>it has an invalid percent-encoding</source>
        <translation>sie enthält eine ungültige Prozentkodierung</translation>
    </message>
    <message>
        <source>its IPv6 address is missing the closing &quot;]&quot;</source>
        <translation>ihrer IPv6-Adresse fehlt die schließende „]“</translation>
    </message>
    <message>
        <source>its IPv6 address is followed by more than a port</source>
        <translation>auf ihre IPv6-Adresse folgt mehr als ein Port</translation>
    </message>
    <message>
        <source>it names more than one server</source>
        <translation>sie nennt mehr als einen Server</translation>
    </message>
    <message>
        <source>a parameter after &quot;?&quot; is not one key=value pair</source>
        <translation>ein Parameter nach „?“ ist kein einzelnes Paar schlüssel=wert</translation>
    </message>
    <message>
        <source>the value of %1 holds a control character or &quot;;&quot;</source>
        <translation>der Wert von %1 enthält ein Steuerzeichen oder „;“</translation>
    </message>
    <message>
        <source>sslmode must be one of disable, allow, prefer, require, verify-ca and verify-full</source>
        <translation>sslmode muss disable, allow, prefer, require, verify-ca oder verify-full sein</translation>
    </message>
    <message>
        <source>the port is not a number from 1 to 65535</source>
        <translation>der Port ist keine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>connect_timeout is not a number of seconds from 1 to 10</source>
        <translation>connect_timeout ist keine Sekundenzahl von 1 bis 10</translation>
    </message>
    <message>
        <source>the server&apos;s address cannot be read: %1</source>
        <translation>die Adresse des Servers ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>the address has the setting %1, which is not supported (supported: %2)</source>
        <translation>die Adresse enthält die Einstellung %1, die nicht unterstützt wird (unterstützt: %2)</translation>
    </message>
    <message>
        <source>the server&apos;s address cannot be used: %1</source>
        <translation>die Adresse des Servers ist nicht verwendbar: %1</translation>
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
    <name>UpdateCommand</name>
    <message>
        <source>zorvaflash-update: recording to %1 as bench %2</source>
        <translation>zorvaflash-update: Aufzeichnung in %1 als Prüfplatz %2</translation>
    </message>
    <message>
        <source>These devices will be programmed:</source>
        <translation>Diese Geräte werden programmiert:</translation>
    </message>
    <message numerus="yes">
        <source>Program %n device(s)? [y/N] </source>
        <translation>
            <numerusform>%n Gerät programmieren? [j/N] </numerusform>
            <numerusform>%n Geräte programmieren? [j/N] </numerusform>
        </translation>
    </message>
    <message>
        <source>y yes</source>
        <comment>the answers to the question before an update that confirm it</comment>
        <translation>j ja</translation>
    </message>
    <message>
        <source>zorvaflash-update: standard output is closed; nothing was done.</source>
        <translation>zorvaflash-update: die Standardausgabe ist geschlossen; es wurde nichts getan.</translation>
    </message>
    <message>
        <source>zorvaflash-update: the output could not be written.</source>
        <translation>zorvaflash-update: die Ausgabe konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>No attached device was found.</source>
        <translation>Es wurde kein angeschlossenes Gerät gefunden.</translation>
    </message>
    <message>
        <source>No attached device has the serial %1.</source>
        <translation>Kein angeschlossenes Gerät hat die Seriennummer %1.</translation>
    </message>
    <message>
        <source>No device to update.</source>
        <translation>Kein Gerät zu aktualisieren.</translation>
    </message>
    <message>
        <source>Not programming without a confirmation: run it on a terminal, or add --yes.</source>
        <translation>Ohne Bestätigung wird nichts programmiert: im Terminal ausführen oder --yes angeben.</translation>
    </message>
    <message>
        <source>Nothing was programmed.</source>
        <translation>Es wurde nichts programmiert.</translation>
    </message>
    <message>
        <source>Another update is running on this computer.</source>
        <translation>Auf diesem Computer läuft bereits eine Aktualisierung.</translation>
    </message>
    <message>
        <source>Present devices are left as they are. Waiting for devices to be plugged in; Ctrl+C ends.</source>
        <translation>Bereits angeschlossene Geräte bleiben unverändert. Warte auf neu angeschlossene Geräte; Strg+C beendet.</translation>
    </message>
    <message>
        <source>Another update is running on this computer; trying again.</source>
        <translation>Auf diesem Computer läuft bereits eine Aktualisierung; neuer Versuch folgt.</translation>
    </message>
    <message>
        <source>%1, serial %2</source>
        <translation>%1, Seriennummer %2</translation>
    </message>
    <message>
        <source>INDEX</source>
        <translation>INDEX</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>SERIENNR.</translation>
    </message>
    <message>
        <source>FIRMWARE</source>
        <translation>FIRMWARE</translation>
    </message>
    <message>
        <source>DRIVER</source>
        <translation>TREIBER</translation>
    </message>
    <message>
        <source>PACKAGE</source>
        <translation>PAKET</translation>
    </message>
    <message>
        <source>DEVICE</source>
        <translation>GERÄT</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keines)</translation>
    </message>
    <message>
        <source>Stopping: the device being written is finished first, no further device is programmed, and every chosen device is restarted.</source>
        <translation>Abbruch: Das Gerät, das gerade geschrieben wird, wird noch fertig programmiert, kein weiteres Gerät wird programmiert, und jedes gewählte Gerät wird neu gestartet.</translation>
    </message>
    <message numerus="yes">
        <source>zorvaflash-update: %n byte(s) of output were dropped: the reader did not keep up.</source>
        <translation>
            <numerusform>zorvaflash-update: %n Byte der Ausgabe wurde verworfen: der Leser kam nicht nach.</numerusform>
            <numerusform>zorvaflash-update: %n Bytes der Ausgabe wurden verworfen: der Leser kam nicht nach.</numerusform>
        </translation>
    </message>
    <message>
        <source>zorvaflash-update: the output could not be written: %1</source>
        <translation>zorvaflash-update: die Ausgabe konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Updates the firmware of attached Vandrel CAN interfaces from the packages of a firmware folder, with the same steps as the wizard.

Commands:
  list                      the attached devices and the package that fits each
  update --all | SERIAL...  programs the chosen devices, then restarts them all
  watch                     updates each device plugged in while it runs, once per plug;
                            devices present at the start are listed, not programmed
  history                   the recorded updates, newest first, filtered by the store
                            (--serial, --device, --bench, --outcome, --run, --since,
                            --until); --summary, --latest, --follow, --check

Results go to standard output; errors, warnings and the question before an update to standard error.

Exit status:
  0    every chosen device was programmed without error and is back after its restart
  1    at least one device failed, was not programmed or is missing after its restart;
       the question was not answered yes; or the output could not be written
  2    wrong usage, or no terminal to confirm on and no --yes
  3    another update is running on this computer
  4    no device matched, or no device is attached
  5    the firmware folder does not match its release list (SHA256SUMS); nothing was
       programmed
  130  Ctrl+C (or SIGTERM, SIGHUP) ended it; the device being written was finished and
       every chosen device restarted</source>
        <translation>Aktualisiert die Firmware angeschlossener CAN-Schnittstellen von Vandrel aus den Paketen eines Firmware-Ordners, mit denselben Schritten wie der Assistent.

Befehle:
  list                      die angeschlossenen Geräte und das jeweils passende Paket
  update --all | SERIAL...  programmiert die gewählten Geräte und startet dann alle neu
  watch                     aktualisiert jedes währenddessen angeschlossene Gerät, einmal pro
                            Anschluss; beim Start vorhandene Geräte werden aufgelistet,
                            nicht programmiert
  history                   die aufgezeichneten Aktualisierungen, neueste zuerst, vom
                            Speicher gefiltert (--serial, --device, --bench, --outcome, --run,
                            --since, --until); --summary, --latest, --follow, --check

Ergebnisse gehen auf die Standardausgabe; Fehler, Warnungen und die Rückfrage vor einer Aktualisierung auf die Standardfehlerausgabe.

Exit-Status:
  0    jedes gewählte Gerät wurde fehlerfrei programmiert und ist nach dem Neustart wieder da
  1    mindestens ein Gerät schlug fehl, wurde nicht programmiert oder fehlt nach dem Neustart;
       die Rückfrage wurde nicht mit Ja beantwortet; oder die Ausgabe konnte nicht geschrieben
       werden
  2    falscher Aufruf, oder kein Terminal zur Bestätigung und kein --yes
  3    auf diesem Computer läuft bereits eine Aktualisierung
  4    kein Gerät passte, oder kein Gerät ist angeschlossen
  5    der Firmware-Ordner stimmt nicht mit seiner Freigabeliste (SHA256SUMS) überein; nichts
       wurde programmiert
  130  Strg+C (oder SIGTERM, SIGHUP) hat es beendet; das gerade geschriebene Gerät wurde
       fertig programmiert und jedes gewählte Gerät neu gestartet</translation>
    </message>
    <message>
        <source>Try &apos;zorvaflash-update --help&apos; for more information.</source>
        <translation>Weitere Informationen mit „zorvaflash-update --help“.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt Versionsinformationen an.</translation>
    </message>
    <message>
        <source>The firmware folder (default: the current folder).</source>
        <translation>Der Firmware-Ordner (Vorgabe: der aktuelle Ordner).</translation>
    </message>
    <message>
        <source>One JSON object per line instead of text.</source>
        <translation>Ein JSON-Objekt pro Zeile statt Text.</translation>
    </message>
    <message>
        <source>update: every attached device.</source>
        <translation>update: jedes angeschlossene Gerät.</translation>
    </message>
    <message>
        <source>update: program without asking.</source>
        <translation>update: ohne Rückfrage programmieren.</translation>
    </message>
    <message>
        <source>Only results and errors: no progress.</source>
        <translation>Nur Ergebnisse und Fehler: kein Fortschritt.</translation>
    </message>
    <message>
        <source>Also every line of the libraries&apos; output and a trace of each library call.</source>
        <translation>Zusätzlich jede Zeile der Bibliotheksausgabe und eine Ablaufverfolgung jedes Bibliotheksaufrufs.</translation>
    </message>
    <message>
        <source>list, update, watch or history</source>
        <translation>list, update, watch oder history</translation>
    </message>
    <message>
        <source>update: a device&apos;s serial</source>
        <translation>update: die Seriennummer eines Geräts</translation>
    </message>
    <message>
        <source>a command is missing</source>
        <translation>ein Befehl fehlt</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>&apos;%1&apos; takes no argument</source>
        <translation>„%1“ nimmt kein Argument</translation>
    </message>
    <message>
        <source>--all and --yes go with &apos;update&apos;</source>
        <translation>--all und --yes gehören zu „update“</translation>
    </message>
    <message>
        <source>name the devices&apos; serials, or --all</source>
        <translation>Seriennummern der Geräte angeben oder --all</translation>
    </message>
    <message>
        <source>--quiet and --verbose exclude each other</source>
        <translation>--quiet und --verbose schließen einander aus</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder that can be entered</source>
        <translation>„%1“ ist kein Ordner, in den gewechselt werden kann</translation>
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
    <message>
        <source>an unknown error</source>
        <translation>ein unbekannter Fehler</translation>
    </message>
    <message>
        <source>%1, serial %2</source>
        <translation>%1, Seriennummer %2</translation>
    </message>
    <message>
        <source>Not started: the run lock cannot be used.</source>
        <translation>Nicht gestartet: Die Sperre für Aktualisierungen kann nicht verwendet werden.</translation>
    </message>
    <message>
        <source>Not started: %1.</source>
        <translation>Nicht gestartet: %1.</translation>
    </message>
    <message>
        <source>Not started: %1. Nothing was programmed: the firmware folder must match its release list.</source>
        <translation>Nicht gestartet: %1. Es wurde nichts programmiert: Der Firmware-Ordner muss seiner Freigabeliste entsprechen.</translation>
    </message>
    <message>
        <source>Checking the firmware files against SHA256SUMS...</source>
        <translation>Die Firmware-Dateien werden mit SHA256SUMS verglichen...</translation>
    </message>
    <message>
        <source>%1 is not in SHA256SUMS</source>
        <translation>%1 steht nicht in SHA256SUMS</translation>
    </message>
    <message>
        <source>This update is not started: it would not be recorded (%1), and this computer&apos;s settings require every update to be recorded (history/required).</source>
        <translation>Diese Aktualisierung wird nicht gestartet: Sie würde nicht aufgezeichnet (%1), und die Einstellungen dieses Computers verlangen, dass jede Aktualisierung aufgezeichnet wird (history/required).</translation>
    </message>
    <message>
        <source>This update will not be recorded: %1.</source>
        <translation>Diese Aktualisierung wird nicht aufgezeichnet: %1.</translation>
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
    <message>
        <source>Update &amp;History...</source>
        <translation>Aktualisierungs&amp;verlauf...</translation>
    </message>
</context>
<context>
    <name>PlugTracker</name>
    <message>
        <source>Unplugged: %1, serial %2</source>
        <translation>Getrennt: %1, Seriennummer %2</translation>
    </message>
    <message>
        <source>another attached device has the same driver and serial; unplug one of them, then plug the other in again</source>
        <translation>ein anderes angeschlossenes Gerät hat denselben Treiber und dieselbe Seriennummer; trennen Sie eines davon und schließen Sie das andere erneut an</translation>
    </message>
    <message>
        <source>it is back from the restart after its update</source>
        <translation>es meldet sich nach dem Neustart seiner Aktualisierung zurück</translation>
    </message>
    <message>
        <source>Not programming %1, serial %2: %3</source>
        <translation>%1, Seriennummer %2, wird nicht programmiert: %3</translation>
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
