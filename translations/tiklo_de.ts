<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>APIError</name>
    <message>
        <source>No API token set</source>
        <translation>Kein API-Token festgelegt</translation>
    </message>
    <message>
        <source>Token invalid or revoked</source>
        <translation>Token ungültig oder widerrufen</translation>
    </message>
    <message>
        <source>Only allowed at the time terminal</source>
        <translation>Nur am Zeiterfassungsterminal erlaubt</translation>
    </message>
    <message>
        <source>Time clock isn&apos;t enabled for your account</source>
        <translation>Die Stempeluhr ist für Ihr Konto nicht aktiviert</translation>
    </message>
    <message>
        <source>Clock was changed elsewhere</source>
        <translation>Die Stempeluhr wurde an anderer Stelle geändert</translation>
    </message>
    <message>
        <source>Timebutler error (%1)</source>
        <extracomment>%1 is the HTTP status code, like 502</extracomment>
        <translation>Timebutler-Fehler (%1)</translation>
    </message>
    <message>
        <source>Can&apos;t reach Timebutler</source>
        <translation>Timebutler ist nicht erreichbar</translation>
    </message>
    <message>
        <source>Unexpected response from Timebutler</source>
        <translation>Unerwartete Antwort von Timebutler</translation>
    </message>
    <message>
        <source>Request cancelled</source>
        <translation>Anfrage abgebrochen</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <source>Can’t start *here*</source>
        <translation>Start *hier* nicht möglich</translation>
    </message>
    <message>
        <source>Your company only allows starting the clock at the time terminal.</source>
        <translation>Ihr Unternehmen erlaubt das Starten der Stempeluhr nur am Zeiterfassungsterminal.</translation>
    </message>
    <message>
        <source>Start, pause or resume the clock, by its state</source>
        <translation>Stempeluhr je nach Zustand starten, pausieren oder fortsetzen</translation>
    </message>
    <message>
        <source>Start the clock</source>
        <translation>Stempeluhr starten</translation>
    </message>
    <message>
        <source>Pause the clock for a break</source>
        <translation>Stempeluhr für eine Pause pausieren</translation>
    </message>
    <message>
        <source>Resume the clock after a break</source>
        <translation>Stempeluhr nach einer Pause fortsetzen</translation>
    </message>
    <message>
        <source>Stop the clock and save the session</source>
        <translation>Stempeluhr stoppen und die Sitzung speichern</translation>
    </message>
    <message>
        <source>Discard the running session (asks first)</source>
        <translation>Laufende Sitzung verwerfen (mit Rückfrage)</translation>
    </message>
    <message>
        <source>Forgot to clock in: record an earlier start</source>
        <translation>Einstempeln vergessen: einen früheren Start erfassen</translation>
    </message>
    <message>
        <source>Show or hide the floating timer</source>
        <translation>Schwebende Uhr ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Tiklo: start or pause</source>
        <extracomment>A pad key&apos;s name in the desktop&apos;s list of keyboard shortcuts</extracomment>
        <translation>Tiklo: Starten oder Pausieren</translation>
    </message>
    <message>
        <source>Tiklo: stop</source>
        <extracomment>A pad key&apos;s name in the desktop&apos;s list of keyboard shortcuts</extracomment>
        <translation>Tiklo: Stoppen</translation>
    </message>
    <message>
        <source>Tiklo: floating timer</source>
        <extracomment>A pad key&apos;s name in the desktop&apos;s list of keyboard shortcuts</extracomment>
        <translation>Tiklo: Schwebende Uhr</translation>
    </message>
</context>
<context>
    <name>AppInstance</name>
    <message>
        <source>Tiklo is not running</source>
        <extracomment>An error line of tiklo --action on the command line</extracomment>
        <translation>Tiklo läuft nicht</translation>
    </message>
    <message>
        <source>Tiklo is not running (no session bus)</source>
        <extracomment>An error line of tiklo --action on the command line</extracomment>
        <translation>Tiklo läuft nicht (kein Sitzungsbus)</translation>
    </message>
    <message>
        <source>Tiklo did not answer</source>
        <extracomment>An error line of tiklo --action on the command line</extracomment>
        <translation>Tiklo hat nicht geantwortet</translation>
    </message>
    <message>
        <source>Tiklo could not be reached: %1: %2</source>
        <extracomment>An error line of tiklo --action on the command line; %1 is a D-Bus error name like org.freedesktop.DBus.Error.AccessDenied, %2 that error&apos;s own text</extracomment>
        <translation>Tiklo ist nicht erreichbar: %1: %2</translation>
    </message>
    <message>
        <source>The action %1 takes no parameter</source>
        <extracomment>A D-Bus error that tiklo --action prints; %1 is an action&apos;s name in quotes</extracomment>
        <translation>Die Aktion %1 nimmt keinen Parameter an</translation>
    </message>
    <message>
        <source>Unknown action %1; Tiklo&apos;s actions are: %2</source>
        <extracomment>A D-Bus error that tiklo --action prints; %1 is an action&apos;s name in quotes, %2 the list of action names like &quot;toggle, stop&quot;</extracomment>
        <translation>Unbekannte Aktion %1; die Aktionen von Tiklo sind: %2</translation>
    </message>
    <message>
        <source>Tiklo opens no files</source>
        <extracomment>A D-Bus error for a request to open files</extracomment>
        <translation>Tiklo öffnet keine Dateien</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>The folder “%1” is read-only.</source>
        <extracomment>%1 is a folder&apos;s path</extracomment>
        <translation>Der Ordner „%1“ ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>“%1” is a folder, not a file.</source>
        <extracomment>%1 is the path of the login entry&apos;s file</extracomment>
        <translation>„%1“ ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The folder “%1” can&apos;t be created: %2.</source>
        <extracomment>%1 is a folder&apos;s path, %2 the system&apos;s reason, starting lower-case</extracomment>
        <translation>Der Ordner „%1“ kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be replaced: %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason, starting lower-case</extracomment>
        <translation>„%1“ kann nicht ersetzt werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be written: %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason, starting lower-case</extracomment>
        <translation>„%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be removed: %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason, starting lower-case</extracomment>
        <translation>„%1“ kann nicht entfernt werden: %2.</translation>
    </message>
</context>
<context>
    <name>AwayFlow</name>
    <message>
        <source>Nothing *sent*</source>
        <translation>Nichts *gesendet*</translation>
    </message>
    <message>
        <source>Your session changed in Timebutler meanwhile (stopped or started again), so Tiklo sent nothing.</source>
        <translation>Ihre Sitzung hat sich inzwischen in Timebutler geändert (gestoppt oder neu gestartet), daher hat Tiklo nichts gesendet.</translation>
    </message>
    <message>
        <source>Your session wasn’t ended at %1: %2</source>
        <extracomment>%1 is a clock time like 17:05, %2 the reason Timebutler gave</extracomment>
        <translation>Ihre Sitzung wurde nicht um %1 beendet: %2</translation>
    </message>
    <message>
        <source>Still *running*</source>
        <translation>Läuft *noch*</translation>
    </message>
    <message>
        <source>Your session is saved, but it still runs in Timebutler: %1</source>
        <extracomment>%1 is the reason Timebutler gave</extracomment>
        <translation>Ihre Sitzung ist gespeichert, läuft in Timebutler aber noch: %1</translation>
    </message>
    <message>
        <source>Try again</source>
        <extracomment>Button</extracomment>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Later</source>
        <extracomment>Button</extracomment>
        <translation>Später</translation>
    </message>
    <message>
        <source>Saved until %1 · %2 h</source>
        <extracomment>Short notice. %1 is a clock time like 17:05, %2 a duration like 7:32</extracomment>
        <translation>Gespeichert bis %1 · %2 h</translation>
    </message>
    <message>
        <source>Working since %1?</source>
        <extracomment>Notification title. %1 is a clock time like 08:05</extracomment>
        <translation>Arbeiten Sie seit %1?</translation>
    </message>
    <message>
        <source>Forgot to clock in…</source>
        <extracomment>Notification button; keep it short</extracomment>
        <translation>Einstempeln vergessen…</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>Notification button that starts the clock now; keep it short</extracomment>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Start from %1</source>
        <extracomment>Notification button; keep it short. %1 is a clock time like 08:05</extracomment>
        <translation>Ab %1 starten</translation>
    </message>
    <message>
        <source>The clock isn’t running.</source>
        <translation>Die Stempeluhr läuft nicht.</translation>
    </message>
</context>
<context>
    <name>AwayQuestion</name>
    <message>
        <source>Welcome *back*</source>
        <translation>Willkommen *zurück*</translation>
    </message>
    <message>
        <source>Count as break</source>
        <extracomment>A button, keep it short.</extracomment>
        <translation>Als Pause zählen</translation>
    </message>
    <message>
        <source>Keep</source>
        <extracomment>A button: the time away stays counted as work. Keep it short.</extracomment>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>You were away from %1 to %2 (%3 h).</source>
        <extracomment>%1 and %2 are clock times like 10:12, %3 a duration like 0:42</extracomment>
        <translation>Sie waren von %1 bis %2 abwesend (%3 h).</translation>
    </message>
    <message>
        <source>Stop at %1…</source>
        <extracomment>A button, keep it short. %1 is a clock time like 10:12.</extracomment>
        <translation>Um %1 stoppen…</translation>
    </message>
</context>
<context>
    <name>BackdateDialog</name>
    <message>
        <source>Nothing to *add*</source>
        <translation>Nichts zu *ergänzen*</translation>
    </message>
    <message>
        <source>Entries can’t reach back past midnight. Please add earlier time in Timebutler.</source>
        <translation>Einträge können nicht über Mitternacht zurückreichen. Bitte tragen Sie frühere Zeit in Timebutler nach.</translation>
    </message>
</context>
<context>
    <name>BackdateForm</name>
    <message>
        <source>Forgot to clock *in*?</source>
        <translation>*Einstempeln* vergessen?</translation>
    </message>
    <message>
        <source>Started</source>
        <extracomment>Label over a row of choices: how long ago the work started.</extracomment>
        <translation>Begonnen</translation>
    </message>
    <message>
        <source>At</source>
        <extracomment>Label of the field for the start&apos;s clock time.</extracomment>
        <translation>Um</translation>
    </message>
    <message>
        <source>same day only</source>
        <extracomment>Small hint beside the &quot;At&quot; label: the time must lie on the same day.</extracomment>
        <translation>nur am selben Tag</translation>
    </message>
    <message>
        <source>08:30</source>
        <extracomment>An example clock time; keep the 24-hour HH:MM form.</extracomment>
        <translation>08:30</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>optional</source>
        <extracomment>Small hint beside the &quot;Note&quot; label.</extracomment>
        <translation>optional</translation>
    </message>
    <message>
        <source>Forgot to clock in</source>
        <extracomment>Placeholder of the note field, suggesting what to write.</extracomment>
        <translation>Einstempeln vergessen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>BackdateFormModel</name>
    <message>
        <source>Your clock started at %1. The time before is saved as its own entry.</source>
        <extracomment>%1 is a clock time like 09:30</extracomment>
        <translation>Ihre Stempeluhr wurde um %1 gestartet. Die Zeit davor wird als eigener Eintrag gespeichert.</translation>
    </message>
    <message>
        <source>The clock starts now. The time before is saved as its own entry.</source>
        <translation>Die Stempeluhr startet jetzt. Die Zeit davor wird als eigener Eintrag gespeichert.</translation>
    </message>
    <message>
        <source>15 min</source>
        <translation>15 min</translation>
    </message>
    <message>
        <source>30 min</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>1 h</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>2 h</source>
        <translation>2 h</translation>
    </message>
    <message>
        <source>Adds %1 – %2  ·  %3 h</source>
        <extracomment>%1 and %2 are clock times like 08:30, %3 a duration like 1:00</extracomment>
        <translation>Ergänzt %1 – %2  ·  %3 h</translation>
    </message>
    <message>
        <source>Enter a time between %1 and %2.</source>
        <extracomment>%1 and %2 are clock times like 00:00 and 09:29</extracomment>
        <translation>Geben Sie eine Uhrzeit zwischen %1 und %2 ein.</translation>
    </message>
    <message>
        <source>Add time</source>
        <extracomment>Buttons, keep them short.</extracomment>
        <translation>Zeit ergänzen</translation>
    </message>
    <message>
        <source>Add and start</source>
        <translation>Ergänzen und starten</translation>
    </message>
</context>
<context>
    <name>BreakRegulation</name>
    <message>
        <source>Break *regulation*</source>
        <translation>Pausen*regelung*</translation>
    </message>
    <message>
        <source>This can’t be fixed automatically. The clock keeps running – please correct it in Timebutler.</source>
        <translation>Das lässt sich nicht automatisch beheben. Die Stempeluhr läuft weiter – bitte korrigieren Sie es in Timebutler.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save unchanged</source>
        <extracomment>A button, keep it short.</extracomment>
        <translation>So speichern</translation>
    </message>
    <message>
        <source>Apply correction</source>
        <extracomment>A button: let Timebutler correct the session. Keep it short.</extracomment>
        <translation>Korrigieren</translation>
    </message>
</context>
<context>
    <name>BundleArchive</name>
    <message>
        <source>The folder “%1” can&apos;t be opened: %2.</source>
        <translation>Der Ordner „%1“ kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be created: %2.</source>
        <translation>„%1“ kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be written: %2.</source>
        <translation>„%1“ kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be read: %2.</source>
        <translation>„%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The update can&apos;t be unpacked: %1.</source>
        <translation>Die Aktualisierung kann nicht entpackt werden: %1.</translation>
    </message>
</context>
<context>
    <name>BundleSwap</name>
    <message>
        <source>“%1” can&apos;t be copied to “%2”: %3.</source>
        <extracomment>%1 and %2 are paths, %3 the system&apos;s reason</extracomment>
        <translation>„%1“ kann nicht nach „%2“ kopiert werden: %3.</translation>
    </message>
    <message>
        <source>“%1” is not a file, folder or link.</source>
        <translation>„%1“ ist weder Datei noch Ordner noch Verknüpfung.</translation>
    </message>
    <message>
        <source>A folder can&apos;t be made in “%1”: %2.</source>
        <translation>In „%1“ kann kein Ordner angelegt werden: %2.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be moved to “%2”: %3.</source>
        <translation>„%1“ kann nicht nach „%2“ verschoben werden: %3.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be replaced: %2.</source>
        <translation>„%1“ kann nicht ersetzt werden: %2.</translation>
    </message>
    <message>
        <source>“%1” is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>The new version at “%1” can&apos;t be used: %2.</source>
        <translation>Die neue Version in „%1“ kann nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>The new version at “%1” is not a folder.</source>
        <translation>Die neue Version in „%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>The new version at “%1” is the installed one.</source>
        <translation>Die neue Version in „%1“ ist die installierte.</translation>
    </message>
    <message>
        <source>“%1” can&apos;t be moved aside: %2.</source>
        <translation>„%1“ kann nicht zur Seite verschoben werden: %2.</translation>
    </message>
</context>
<context>
    <name>ClockStore</name>
    <message>
        <source>Couldn&apos;t check the token, so it wasn&apos;t saved: %1</source>
        <extracomment>%1 is why, as Timebutler or the network said</extracomment>
        <translation>Das Token konnte nicht geprüft werden und wurde daher nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>Session discarded</source>
        <extracomment>Short notice</extracomment>
        <translation>Sitzung verworfen</translation>
    </message>
    <message>
        <source>%1: nothing changed, the clock still runs</source>
        <extracomment>%1 is why the break didn&apos;t start, as Timebutler said</extracomment>
        <translation>%1: nichts geändert, die Stempeluhr läuft weiter</translation>
    </message>
    <message>
        <source>%1: nothing changed, the break goes on</source>
        <extracomment>%1 is why the break didn&apos;t end, as Timebutler said</extracomment>
        <translation>%1: nichts geändert, die Pause geht weiter</translation>
    </message>
    <message>
        <source>Saved · %1 h</source>
        <extracomment>Short notice. %1 is a duration like 7:32</extracomment>
        <translation>Gespeichert · %1 h</translation>
    </message>
    <message>
        <source>Saved</source>
        <extracomment>Short notice</extracomment>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Added %1–%2 · %3 h</source>
        <extracomment>Short notice. %1 and %2 are clock times like 08:05, %3 a duration like 1:05</extracomment>
        <translation>Hinzugefügt %1–%2 · %3 h</translation>
    </message>
    <message>
        <source>Your start at %1 wasn’t sent: its time lies in the future.</source>
        <extracomment>%1 is a clock time like 08:05</extracomment>
        <translation>Ihr Start um %1 wurde nicht gesendet: seine Zeit liegt in der Zukunft.</translation>
    </message>
    <message>
        <source>Your stop at %1 wasn’t sent: its time lies in the future.</source>
        <extracomment>%1 is a clock time like 17:05</extracomment>
        <translation>Ihr Stopp um %1 wurde nicht gesendet: seine Zeit liegt in der Zukunft.</translation>
    </message>
    <message>
        <source>Your entry at %1 wasn’t sent: its time lies in the future.</source>
        <extracomment>%1 is a clock time like 08:05, where the entry begins</extracomment>
        <translation>Ihr Eintrag ab %1 wurde nicht gesendet: seine Zeit liegt in der Zukunft.</translation>
    </message>
    <message>
        <source>Your start at %1 wasn’t sent: it was made with another Timebutler account.</source>
        <extracomment>%1 is a clock time like 08:05</extracomment>
        <translation>Ihr Start um %1 wurde nicht gesendet: er stammt von einem anderen Timebutler-Konto.</translation>
    </message>
    <message>
        <source>Your stop at %1 wasn’t sent: it was made with another Timebutler account.</source>
        <extracomment>%1 is a clock time like 17:05</extracomment>
        <translation>Ihr Stopp um %1 wurde nicht gesendet: er stammt von einem anderen Timebutler-Konto.</translation>
    </message>
    <message>
        <source>Your entry at %1 wasn’t sent: it was made with another Timebutler account.</source>
        <extracomment>%1 is a clock time like 08:05, where the entry begins</extracomment>
        <translation>Ihr Eintrag ab %1 wurde nicht gesendet: er stammt von einem anderen Timebutler-Konto.</translation>
    </message>
    <message>
        <source>Your start of %1 at %2 wasn’t sent yet: it is from another day.</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05</extracomment>
        <translation>Ihr Start vom %1 um %2 wurde noch nicht gesendet: er ist von einem anderen Tag.</translation>
    </message>
    <message>
        <source>Your stop of %1 at %2 wasn’t sent yet: it is from another day.</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 a clock time like 17:05</extracomment>
        <translation>Ihr Stopp vom %1 um %2 wurde noch nicht gesendet: er ist von einem anderen Tag.</translation>
    </message>
    <message>
        <source>Your entry of %1 at %2 wasn’t sent yet: it is from another day.</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05, where the entry begins</extracomment>
        <translation>Ihr Eintrag vom %1 ab %2 wurde noch nicht gesendet: er ist von einem anderen Tag.</translation>
    </message>
    <message>
        <source>Your start at %1 wasn’t saved: %2</source>
        <extracomment>%1 is a clock time like 08:05, %2 the reason Timebutler gave</extracomment>
        <translation>Ihr Start um %1 wurde nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Your stop at %1 wasn’t saved: %2</source>
        <extracomment>%1 is a clock time like 17:05, %2 the reason Timebutler gave</extracomment>
        <translation>Ihr Stopp um %1 wurde nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Your entry at %1 wasn’t saved: %2</source>
        <extracomment>%1 is a clock time like 08:05, where the entry begins; %2 the reason Timebutler gave</extracomment>
        <translation>Ihr Eintrag ab %1 wurde nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Your start at %1 wasn’t sent: the clock was started in Timebutler at %2.</source>
        <extracomment>%1 and %2 are clock times like 08:05 (%2 may be “–” when unknown)</extracomment>
        <translation>Ihr Start um %1 wurde nicht gesendet: Die Stempeluhr wurde in Timebutler um %2 gestartet.</translation>
    </message>
    <message>
        <source>Your stop at %1 wasn’t sent: the session had already ended in Timebutler.</source>
        <extracomment>%1 is a clock time like 17:05</extracomment>
        <translation>Ihr Stopp um %1 wurde nicht gesendet: Die Sitzung war in Timebutler bereits beendet.</translation>
    </message>
    <message>
        <source>Your stop at %1 wasn’t sent: another session runs in Timebutler.</source>
        <extracomment>%1 is a clock time like 17:05</extracomment>
        <translation>Ihr Stopp um %1 wurde nicht gesendet: In Timebutler läuft eine andere Sitzung.</translation>
    </message>
    <message>
        <source>Your session is saved, but it still runs in Timebutler: %1</source>
        <extracomment>%1 is the reason Timebutler gave</extracomment>
        <translation>Ihre Sitzung ist gespeichert, läuft in Timebutler aber noch: %1</translation>
    </message>
    <message>
        <source>Saved %1–%2 · %3 h</source>
        <extracomment>Short notice. %1 and %2 are clock times like 08:05, %3 a duration like 7:32</extracomment>
        <translation>Gespeichert %1–%2 · %3 h</translation>
    </message>
    <message>
        <source>Presses kept for Timebutler couldn’t be read: %1.</source>
        <extracomment>%1 says what is wrong with the file, as in “it is not JSON text”</extracomment>
        <translation>Die für Timebutler aufbewahrten Stempelungen konnten nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>Your press couldn’t be kept for later: %1.</source>
        <extracomment>%1 says what went wrong with the file, as in “it can’t be written: disk full”</extracomment>
        <translation>Ihre Stempelung konnte nicht für später aufbewahrt werden: %1.</translation>
    </message>
    <message>
        <source>ddd d MMM</source>
        <extracomment>How a day is written in a sentence (a QDate format: ddd weekday, d day, MMM month), as in “Mon 5 Jan”</extracomment>
        <translation>ddd, d. MMM</translation>
    </message>
    <message>
        <source>waiting for Timebutler</source>
        <extracomment>Status of the tray&apos;s tooltip and menu (which starts it with a capital)</extracomment>
        <translation>wartet auf Timebutler</translation>
    </message>
    <message>
        <source>Saved when Timebutler is back</source>
        <extracomment>Status of the tray&apos;s tooltip and menu</extracomment>
        <translation>Wird gespeichert, sobald Timebutler erreichbar ist</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 (see tiklo --help)</source>
        <extracomment>%1 says what is wrong with the command line</extracomment>
        <translation>%1 (siehe tiklo --help)</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <extracomment>%1 is the argument, quoted</extracomment>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>--login starts Tiklo; it takes no --action</source>
        <translation>--login startet Tiklo und lässt sich nicht mit --action verbinden</translation>
    </message>
    <message>
        <source>--action takes one name</source>
        <translation>--action erwartet genau einen Namen</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Aufruf: %1</translation>
    </message>
    <message>
        <source>Tiklo keeps your Timebutler time clock in the tray. Started while it runs, it hands over to the running Tiklo instead of starting a second one.</source>
        <translation>Tiklo hält Ihre Timebutler-Stempeluhr in der Leiste bereit. Wird es gestartet, während es schon läuft, übergibt es an das laufende Tiklo, statt ein zweites zu starten.</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Run the action NAME in the running Tiklo and exit. Never starts Tiklo: exits with 2 when it is not running or NAME is unknown.</source>
        <extracomment>Help of --action NAME; NAME stays as it is</extracomment>
        <translation>Führt die Aktion NAME im laufenden Tiklo aus und endet. Startet Tiklo nie: endet mit 2, wenn es nicht läuft oder NAME unbekannt ist.</translation>
    </message>
    <message>
        <source>Started by the desktop as the session begins: reminds you to clock in when the clock isn&apos;t running.</source>
        <extracomment>Help of --login</extracomment>
        <translation>Vom Desktop beim Anmelden gestartet: erinnert Sie ans Einstempeln, wenn die Stempeluhr nicht läuft.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Zeigt diese Hilfe und endet.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Zeigt die Version und endet.</translation>
    </message>
    <message>
        <source>Actions:</source>
        <translation>Aktionen:</translation>
    </message>
    <message>
        <source>unknown action %1; the actions are %2</source>
        <extracomment>%1 is the name given, quoted; %2 the list of action names</extracomment>
        <translation>unbekannte Aktion %1; die Aktionen sind %2</translation>
    </message>
</context>
<context>
    <name>DiscardConfirmation</name>
    <message>
        <source>Discard this *session*?</source>
        <translation>Diese *Sitzung* verwerfen?</translation>
    </message>
    <message>
        <source>Keep</source>
        <extracomment>A button: the session stays. Keep it short.</extracomment>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Discard</source>
        <extracomment>A button, keep it short.</extracomment>
        <translation>Verwerfen</translation>
    </message>
</context>
<context>
    <name>EntryOptions</name>
    <message>
        <source>No project</source>
        <translation>Kein Projekt</translation>
    </message>
    <message>
        <source>No category</source>
        <translation>Keine Kategorie</translation>
    </message>
</context>
<context>
    <name>EntryPickers</name>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Project: %1</source>
        <extracomment>Read by screen readers. %1 is the chosen project&apos;s name.</extracomment>
        <translation>Projekt: %1</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>Category: %1</source>
        <extracomment>Read by screen readers. %1 is the chosen category&apos;s name.</extracomment>
        <translation>Kategorie: %1</translation>
    </message>
</context>
<context>
    <name>FloatingMenu</name>
    <message>
        <source>Set up Timebutler…</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Timebutler einrichten…</translation>
    </message>
    <message>
        <source>Stop and save…</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Stoppen und speichern…</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Pause</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Pausieren</translation>
    </message>
    <message>
        <source>Resume</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>Floating timer&apos;s menu item, while the clock waits to start; keep it short</extracomment>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Floating timer&apos;s menu item: asks Timebutler for the clock&apos;s state again</extracomment>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Forgot to clock in…</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Einstempeln vergessen…</translation>
    </message>
    <message>
        <source>Discard session…</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Sitzung verwerfen…</translation>
    </message>
    <message>
        <source>Switch to KD-7 display style</source>
        <extracomment>Floating timer&apos;s menu item</extracomment>
        <translation>Zum KD-7-Anzeigestil wechseln</translation>
    </message>
    <message>
        <source>Switch to standard style</source>
        <extracomment>Floating timer&apos;s menu item</extracomment>
        <translation>Zum Standardstil wechseln</translation>
    </message>
    <message>
        <source>Hide floating timer</source>
        <extracomment>Floating timer&apos;s menu item</extracomment>
        <translation>Schwebende Uhr ausblenden</translation>
    </message>
    <message>
        <source>Open Timebutler</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Timebutler öffnen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <extracomment>Floating timer&apos;s menu item; keep it short</extracomment>
        <translation>Einstellungen…</translation>
    </message>
</context>
<context>
    <name>FloatingStyle</name>
    <message>
        <source>KD-7 display</source>
        <extracomment>Choice of the floating timer&apos;s style in the settings</extracomment>
        <translation>KD-7-Anzeige</translation>
    </message>
    <message>
        <source>Standard</source>
        <extracomment>Choice of the floating timer&apos;s style in the settings</extracomment>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>FloatingTimerModel</name>
    <message>
        <source>Starting…</source>
        <extracomment>The floating timer&apos;s big line while the clock waits to start; keep it short</extracomment>
        <translation>Startet…</translation>
    </message>
    <message>
        <source>Overtime +%1</source>
        <extracomment>Floating timer&apos;s badge; keep it short. %1 is a duration like 0:15</extracomment>
        <translation>Überstunden +%1</translation>
    </message>
    <message>
        <source>Add your Timebutler token</source>
        <extracomment>Floating timer&apos;s status line, beside a button; keep it short</extracomment>
        <translation>Token hinzufügen</translation>
    </message>
    <message>
        <source>Waiting for Timebutler</source>
        <extracomment>Floating timer&apos;s status line; keep it short</extracomment>
        <translation>Wartet auf Timebutler</translation>
    </message>
    <message>
        <source>Saved when back online</source>
        <extracomment>Floating timer&apos;s status line; keep it short</extracomment>
        <translation>Gespeichert, sobald online</translation>
    </message>
    <message>
        <source>Working since %1</source>
        <extracomment>Floating timer&apos;s status line; keep it short. %1 is a clock time like 08:05</extracomment>
        <translation>Eingestempelt seit %1</translation>
    </message>
    <message>
        <source>Working</source>
        <extracomment>Floating timer&apos;s status line; keep it short</extracomment>
        <translation>Eingestempelt</translation>
    </message>
    <message>
        <source>Break · %1</source>
        <extracomment>Floating timer&apos;s status line; keep it short. %1 is a duration like 0:12:05</extracomment>
        <translation>Pause · %1</translation>
    </message>
    <message>
        <source>Waiting period</source>
        <extracomment>Floating timer&apos;s status line; keep it short. The clock waits to start</extracomment>
        <translation>Wartezeit</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <extracomment>Floating timer&apos;s status line; keep it short</extracomment>
        <translation>Verbindet…</translation>
    </message>
    <message>
        <source>Clocked out · saved today</source>
        <extracomment>Floating timer&apos;s status line, below today&apos;s saved time; keep it short</extracomment>
        <translation>Ausgestempelt · heute gespeichert</translation>
    </message>
    <message>
        <source>Clocked out</source>
        <extracomment>Floating timer&apos;s status line; keep it short</extracomment>
        <translation>Ausgestempelt</translation>
    </message>
    <message>
        <source>Stop and save</source>
        <extracomment>Floating timer&apos;s button: tooltip and accessible name; keep it short</extracomment>
        <translation>Stoppen und speichern</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>Floating timer&apos;s button: tooltip and accessible name; keep it short</extracomment>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Pause</source>
        <extracomment>Floating timer&apos;s button: tooltip and accessible name; keep it short</extracomment>
        <translation>Pausieren</translation>
    </message>
    <message>
        <source>Resume</source>
        <extracomment>Floating timer&apos;s button: tooltip and accessible name; keep it short</extracomment>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>Floating timer&apos;s button while the clock waits to start: tooltip and accessible name; keep it short</extracomment>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Retry</source>
        <extracomment>Floating timer&apos;s button: tooltip and accessible name; keep it short. Asks Timebutler for the clock&apos;s state again</extracomment>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Drag to move · right-click for options</source>
        <extracomment>Floating timer&apos;s tooltip</extracomment>
        <translation>Ziehen zum Verschieben · Rechtsklick für Optionen</translation>
    </message>
</context>
<context>
    <name>FloatingTimerView</name>
    <message>
        <source>Tiklo floating timer</source>
        <translation>Schwebende Uhr von Tiklo</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Set up</source>
        <translation>Einrichten</translation>
    </message>
</context>
<context>
    <name>GnomeShortcuts</name>
    <message>
        <source>GNOME&apos;s keyboard shortcuts are not installed here (no settings schema %1)</source>
        <extracomment>Why pad keys can&apos;t be added to GNOME&apos;s keyboard shortcuts. %1 names a settings schema, like “org.gnome.settings-daemon.plugins.media-keys”</extracomment>
        <translation>GNOMEs Tastenkürzel sind hier nicht installiert (kein Einstellungsschema %1)</translation>
    </message>
    <message>
        <source>GNOME can&apos;t run Tiklo from a folder whose name holds a “%”</source>
        <extracomment>Why pad keys can&apos;t be added to GNOME&apos;s keyboard shortcuts</extracomment>
        <translation>GNOME kann Tiklo nicht aus einem Ordner starten, dessen Name ein „%“ enthält</translation>
    </message>
    <message>
        <source>GNOME&apos;s settings can&apos;t be saved here (no dconf)</source>
        <extracomment>Why pad keys can&apos;t be added to GNOME&apos;s keyboard shortcuts</extracomment>
        <translation>GNOMEs Einstellungen lassen sich hier nicht speichern (kein dconf)</translation>
    </message>
    <message>
        <source>GNOME&apos;s keyboard shortcuts are locked on this computer</source>
        <extracomment>Why pad keys can&apos;t be added to GNOME&apos;s keyboard shortcuts</extracomment>
        <translation>GNOMEs Tastenkürzel sind auf diesem Computer gesperrt</translation>
    </message>
</context>
<context>
    <name>HotKeys</name>
    <message>
        <source>%1 and %2</source>
        <extracomment>Joins the last key name of a list to the others, as in “F17, F18 and F19”</extracomment>
        <translation>%1 und %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 is taken by another program</source>
        <extracomment>Why pad keys don&apos;t work. %1 lists key names like “F17 and F18”; %n is how many</extracomment>
        <translation>
            <numerusform>%1 ist von einem anderen Programm belegt</numerusform>
            <numerusform>%1 sind von einem anderen Programm belegt</numerusform>
        </translation>
    </message>
    <message>
        <source>this session is neither X11 nor Wayland</source>
        <extracomment>Why pad keys don&apos;t work</extracomment>
        <translation>diese Sitzung ist weder X11 noch Wayland</translation>
    </message>
    <message>
        <source>the desktop did not bind %1</source>
        <extracomment>Why pad keys don&apos;t work. %1 lists key names like “F17 and F18”</extracomment>
        <translation>der Desktop hat %1 nicht zugewiesen</translation>
    </message>
    <message>
        <source>the X server refused %1</source>
        <extracomment>Why pad keys don&apos;t work. %1 lists key names like “F17 and F18”</extracomment>
        <translation>der X-Server hat %1 abgelehnt</translation>
    </message>
    <message>
        <source>GNOME&apos;s keyboard shortcuts can&apos;t run this key</source>
        <extracomment>Why pad keys don&apos;t work</extracomment>
        <translation>GNOMEs Tastenkürzel können diese Taste nicht nutzen</translation>
    </message>
    <message>
        <source>Turn the keys on to add %1 to GNOME&apos;s keyboard shortcuts</source>
        <extracomment>Under the pad keys&apos; switch, while it shows off. %1 lists key names like “F17, F18 and F19”</extracomment>
        <translation>Schalten Sie die Tasten ein, um %1 zu GNOMEs Tastenkürzeln hinzuzufügen</translation>
    </message>
    <message>
        <source>Tiklo added %1 to GNOME&apos;s keyboard shortcuts (Settings › Keyboard › Custom Shortcuts), where each runs Tiklo</source>
        <extracomment>Under the pad keys&apos; switch. %1 lists key names like “F17, F18 and F19”; “Settings › Keyboard › Custom Shortcuts” is where GNOME&apos;s own settings show them</extracomment>
        <translation>Tiklo hat %1 zu GNOMEs Tastenkürzeln hinzugefügt (Einstellungen › Tastatur › Eigene Tastenkürzel), wo jede Tiklo aufruft</translation>
    </message>
</context>
<context>
    <name>KD7Colour</name>
    <message>
        <source>White</source>
        <extracomment>Colour of the KD-7 style&apos;s lit segments, a choice in the settings</extracomment>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Blue</source>
        <extracomment>Colour of the KD-7 style&apos;s lit segments, a choice in the settings</extracomment>
        <translation>Blau</translation>
    </message>
</context>
<context>
    <name>KD7FloatingPanel</name>
    <message>
        <source>Tiklo floating timer</source>
        <translation>Schwebende Uhr von Tiklo</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Drag to move · right-click for start, pause, stop and options</source>
        <translation>Ziehen zum Verschieben · Rechtsklick für Starten, Pausieren, Stoppen und Optionen</translation>
    </message>
</context>
<context>
    <name>KeptPress</name>
    <message>
        <source>Send an earlier *press*?</source>
        <extracomment>A press is one start, pause or stop of the clock.</extracomment>
        <translation>Eine frühere *Stempelung* senden?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Drop it</source>
        <extracomment>A button: the kept press is thrown away. Keep it short.</extracomment>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Send</source>
        <extracomment>A button: the kept press is sent to Timebutler. Keep it short.</extracomment>
        <translation>Senden</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Update to Tiklo %1…</source>
        <extracomment>Menu item; keep it short. %1 is a version like 1.4.2</extracomment>
        <translation>Auf Tiklo %1 aktualisieren…</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <extracomment>Menu item; keep it short</extracomment>
        <translation>Nach Aktualisierungen suchen…</translation>
    </message>
</context>
<context>
    <name>MenuControlRow</name>
    <message>
        <source>Clock controls</source>
        <translation>Stempeluhr-Steuerung</translation>
    </message>
</context>
<context>
    <name>OvertimeNotifier</name>
    <message>
        <source>You&apos;ve worked %1 since %2, past your %3 h. Time to wrap up?</source>
        <extracomment>Notification. %1 and %3 are durations like 8:05, %2 a clock time like 08:05</extracomment>
        <translation>Sie haben seit %2 schon %1 gearbeitet, mehr als Ihre %3 h. Zeit für den Feierabend?</translation>
    </message>
    <message>
        <source>Overtime</source>
        <extracomment>Notification title</extracomment>
        <translation>Überstunden</translation>
    </message>
</context>
<context>
    <name>OvertimeStepper</name>
    <message>
        <source>Less</source>
        <extracomment>Read by screen readers: lowers the overtime limit by half an hour.</extracomment>
        <translation>Weniger</translation>
    </message>
    <message>
        <source>More</source>
        <extracomment>Read by screen readers: raises the overtime limit by half an hour.</extracomment>
        <translation>Mehr</translation>
    </message>
</context>
<context>
    <name>PendingAnswers</name>
    <message>
        <source>Kept while Timebutler couldn’t be reached, %1–%2; your company asks for these details.</source>
        <extracomment>Above the stop form. %1 and %2 are clock times like 08:05</extracomment>
        <translation>Aufbewahrt, während Timebutler nicht erreichbar war, %1–%2; Ihr Unternehmen verlangt diese Angaben.</translation>
    </message>
    <message>
        <source>ddd d MMM</source>
        <extracomment>How a day is written in a sentence (a QDate format: ddd weekday, d day, MMM month), as in “Mon 5 Jan”</extracomment>
        <translation>ddd, d. MMM</translation>
    </message>
    <message>
        <source>Tiklo kept your start of %1 at %2 while Timebutler couldn’t be reached. Send it now?</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 a clock time like 08:05</extracomment>
        <translation>Tiklo hat Ihren Start vom %1 um %2 aufbewahrt, während Timebutler nicht erreichbar war. Jetzt senden?</translation>
    </message>
    <message>
        <source>Tiklo kept your work of %1 from %2 to %3 while Timebutler couldn’t be reached. Send it now?</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 and %3 clock times like 08:05</extracomment>
        <translation>Tiklo hat Ihre Arbeit vom %1 von %2 bis %3 aufbewahrt, während Timebutler nicht erreichbar war. Jetzt senden?</translation>
    </message>
    <message>
        <source>Tiklo kept your stop of %1 at %2 while Timebutler couldn’t be reached. Send it now?</source>
        <extracomment>%1 is a day like “Mon 5 Jan”, %2 a clock time like 17:05</extracomment>
        <translation>Tiklo hat Ihren Stopp vom %1 um %2 aufbewahrt, während Timebutler nicht erreichbar war. Jetzt senden?</translation>
    </message>
</context>
<context>
    <name>PendingFile</name>
    <message>
        <source>it can&apos;t be read: %1</source>
        <extracomment>A reason, after a colon; “it” is the file. %1 is the system&apos;s reason</extracomment>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>it can&apos;t be replaced: %1</source>
        <extracomment>A reason, after a colon; “it” is the file. %1 is the system&apos;s reason</extracomment>
        <translation>sie kann nicht ersetzt werden: %1</translation>
    </message>
    <message>
        <source>it can&apos;t be removed: %1</source>
        <extracomment>A reason, after a colon; “it” is the file. %1 is the system&apos;s reason</extracomment>
        <translation>sie kann nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>%1, and it can&apos;t be moved aside: %2</source>
        <extracomment>%1 is a reason such as “it is not JSON text”, %2 the system&apos;s reason</extracomment>
        <translation>%1, und sie kann nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>“%1” is not a folder</source>
        <extracomment>A reason, after a colon. %1 is a folder&apos;s path</extracomment>
        <translation>„%1“ ist kein Ordner</translation>
    </message>
    <message>
        <source>the folder “%1” can&apos;t be made: %2</source>
        <extracomment>A reason, after a colon. %1 is a folder&apos;s path, %2 the system&apos;s reason</extracomment>
        <translation>der Ordner „%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>it is larger than %1 KiB</source>
        <extracomment>A reason, after a colon; “it” is the file. %1 is a number</extracomment>
        <translation>sie ist größer als %1 KiB</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it can&apos;t be written: %1</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>its permissions can&apos;t be set: %1</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>ihre Zugriffsrechte können nicht gesetzt werden: %1</translation>
    </message>
    <message>
        <source>it holds a start with a field of another kind of press</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Start mit einem Feld einer anderen Art von Stempelung</translation>
    </message>
    <message>
        <source>it holds a stop with a field of another kind of press</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Stopp mit einem Feld einer anderen Art von Stempelung</translation>
    </message>
    <message>
        <source>it holds an entry with a field of another kind of press</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Eintrag mit einem Feld einer anderen Art von Stempelung</translation>
    </message>
    <message>
        <source>it holds a discard with a field of another kind of press</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält ein Verwerfen mit einem Feld einer anderen Art von Stempelung</translation>
    </message>
    <message>
        <source>it holds a press whose time is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Zeit keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose time is not between 2000 and 2099</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Zeit nicht zwischen 2000 und 2099 liegt</translation>
    </message>
    <message>
        <source>it holds a press whose start is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Start keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose start is not between 2000 and 2099</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Start nicht zwischen 2000 und 2099 liegt</translation>
    </message>
    <message>
        <source>it holds a press whose session&apos;s start is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Sitzungsbeginn keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose session&apos;s start is not between 2000 and 2099</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Sitzungsbeginn nicht zwischen 2000 und 2099 liegt</translation>
    </message>
    <message>
        <source>it holds a press whose break time is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Pausenzeit keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose break time is out of range</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Pausenzeit außerhalb des gültigen Bereichs liegt</translation>
    </message>
    <message>
        <source>it holds a press whose project is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Projekt keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose project is out of range</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Projekt außerhalb des gültigen Bereichs liegt</translation>
    </message>
    <message>
        <source>it holds a press whose category is not a whole number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Kategorie keine ganze Zahl ist</translation>
    </message>
    <message>
        <source>it holds a press whose category is out of range</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Kategorie außerhalb des gültigen Bereichs liegt</translation>
    </message>
    <message>
        <source>it holds a start without its time</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Start ohne seine Zeit</translation>
    </message>
    <message>
        <source>it holds a stop without its time</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Stopp ohne seine Zeit</translation>
    </message>
    <message>
        <source>it holds a stop without its session&apos;s start</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Stopp ohne seinen Sitzungsbeginn</translation>
    </message>
    <message>
        <source>it holds a stop without its break time</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Stopp ohne seine Pausenzeit</translation>
    </message>
    <message>
        <source>it holds an entry without its time</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Eintrag ohne seine Zeit</translation>
    </message>
    <message>
        <source>it holds an entry without its start</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Eintrag ohne seinen Start</translation>
    </message>
    <message>
        <source>it holds a discard without its time</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält ein Verwerfen ohne seine Zeit</translation>
    </message>
    <message>
        <source>it holds a discard without its session&apos;s start</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält ein Verwerfen ohne seinen Sitzungsbeginn</translation>
    </message>
    <message>
        <source>it holds a press without a kind</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung ohne Art</translation>
    </message>
    <message>
        <source>it holds a press with an unknown field</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung mit einem unbekannten Feld</translation>
    </message>
    <message>
        <source>it holds an unknown kind of press</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine unbekannte Art von Stempelung</translation>
    </message>
    <message>
        <source>it holds an entry that does not end after it starts</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Eintrag, der nicht nach seinem Beginn endet</translation>
    </message>
    <message>
        <source>it holds a stop whose breaks are longer than its session</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält einen Stopp, dessen Pausen länger als seine Sitzung sind</translation>
    </message>
    <message>
        <source>it holds a press whose remarks are not text</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Notiz kein Text ist</translation>
    </message>
    <message>
        <source>it holds a press whose details flag is not true or false</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Angaben-Kennzeichen weder true noch false ist</translation>
    </message>
    <message>
        <source>it holds a press whose account is not text</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, deren Konto kein Text ist</translation>
    </message>
    <message>
        <source>it is not JSON text</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie ist kein JSON-Text</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie ist kein JSON-Objekt</translation>
    </message>
    <message>
        <source>it has no version number</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie hat keine Versionsnummer</translation>
    </message>
    <message>
        <source>it is of an unknown version</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie hat eine unbekannte Version</translation>
    </message>
    <message>
        <source>it holds an unknown field</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält ein unbekanntes Feld</translation>
    </message>
    <message>
        <source>it holds no list of presses</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält keine Liste von Stempelungen</translation>
    </message>
    <message>
        <source>its list of presses is not a JSON array</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>ihre Liste von Stempelungen ist kein JSON-Array</translation>
    </message>
    <message numerus="yes">
        <source>it holds more than %n presses</source>
        <extracomment>A reason, after a colon; “it” is the file</extracomment>
        <translation>
            <numerusform>sie enthält mehr als %n Stempelung</numerusform>
            <numerusform>sie enthält mehr als %n Stempelungen</numerusform>
        </translation>
    </message>
    <message>
        <source>it holds a press that is not a JSON object</source>
        <extracomment>A reason, after a colon; “it” is the file of kept presses</extracomment>
        <translation>sie enthält eine Stempelung, die kein JSON-Objekt ist</translation>
    </message>
</context>
<context>
    <name>PortalShortcuts</name>
    <message>
        <source>the desktop portal offers no global shortcuts</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>das Desktop-Portal bietet keine globalen Tastenkürzel</translation>
    </message>
    <message>
        <source>no desktop portal runs</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>es läuft kein Desktop-Portal</translation>
    </message>
    <message>
        <source>the desktop portal failed (%1)</source>
        <extracomment>Why the pad keys aren&apos;t global keys; %1 is a D-Bus error name like org.freedesktop.DBus.Error.AccessDenied</extracomment>
        <translation>das Desktop-Portal meldet einen Fehler (%1)</translation>
    </message>
    <message>
        <source>the shortcuts were cancelled in the desktop&apos;s dialog</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>die Tastenkürzel wurden im Dialog der Arbeitsumgebung abgebrochen</translation>
    </message>
    <message>
        <source>the desktop declined the shortcuts</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>die Arbeitsumgebung hat die Tastenkürzel abgelehnt</translation>
    </message>
    <message>
        <source>the desktop portal gave no session</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>das Desktop-Portal hat keine Sitzung geliefert</translation>
    </message>
    <message>
        <source>the desktop bound none of the shortcuts</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>die Arbeitsumgebung hat keines der Tastenkürzel belegt</translation>
    </message>
    <message>
        <source>the desktop ended the shortcut session</source>
        <extracomment>Why the pad keys aren&apos;t global keys; a hint line in the settings</extracomment>
        <translation>die Arbeitsumgebung hat die Tastenkürzel-Sitzung beendet</translation>
    </message>
</context>
<context>
    <name>SettingsModel</name>
    <message>
        <source>Couldn&apos;t connect with this token.</source>
        <translation>Mit diesem Token konnte keine Verbindung hergestellt werden.</translation>
    </message>
    <message>
        <source>Connected as %1</source>
        <extracomment>%1 is the user&apos;s name in Timebutler</extracomment>
        <translation>Verbunden als %1</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>This desktop has no keyring, so Tiklo can&apos;t keep your token: it works until Tiklo quits. Install and start GNOME Keyring or KWallet to keep it.</source>
        <translation>Dieser Desktop hat keinen Schlüsselbund, daher kann Tiklo Ihr Token nicht aufbewahren: Es gilt nur, bis Tiklo beendet wird. Installieren und starten Sie GNOME Keyring oder KWallet, um es aufzubewahren.</translation>
    </message>
    <message>
        <source>Personal token, stored in your system keyring.</source>
        <translation>Persönliches Token, gespeichert im Schlüsselbund Ihres Systems.</translation>
    </message>
    <message>
        <source>Create a personal token in Timebutler under Settings › My account › API tokens. Your admin has to enable API v2.</source>
        <extracomment>&quot;Settings › My account › API tokens&quot; is the path to the page in Timebutler&apos;s own menus: use the names Timebutler shows in this language.</extracomment>
        <translation>Erstellen Sie in Timebutler unter Einstellungen › Mein Konto › API-Tokens ein persönliches Token. Ihr Administrator muss API v2 freischalten.</translation>
    </message>
    <message>
        <source>This is too long to be a token. Copy just the token from Timebutler and paste it again.</source>
        <translation>Das ist zu lang für ein Token. Kopieren Sie nur das Token aus Timebutler und fügen Sie es erneut ein.</translation>
    </message>
    <message>
        <source>A token has no spaces, line breaks or other special characters. Copy just the token from Timebutler and paste it again.</source>
        <translation>Ein Token enthält keine Leerzeichen, Zeilenumbrüche oder anderen Sonderzeichen. Kopieren Sie nur das Token aus Timebutler und fügen Sie es erneut ein.</translation>
    </message>
    <message>
        <source>Couldn&apos;t change “Open at login”: %1</source>
        <extracomment>“Open at login” is the switch&apos;s label; %1 is the system&apos;s reason.</extracomment>
        <translation>„Bei der Anmeldung öffnen“ konnte nicht geändert werden: %1</translation>
    </message>
    <message>
        <source>Idle time isn’t available on this desktop</source>
        <translation>Die Leerlaufzeit ist auf diesem Desktop nicht verfügbar</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>A segment beside numbers of minutes: never ask. Keep it short.</extracomment>
        <translation>Aus</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <extracomment>Read by screen readers for a segment showing just the number.</extracomment>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Tiklo settings</source>
        <translation>Tiklo-Einstellungen</translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>Tooltip of the window&apos;s close button.</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Floating timer</source>
        <translation>Schwebende Uhr</translation>
    </message>
    <message>
        <source>Show floating timer</source>
        <translation>Schwebende Uhr anzeigen</translation>
    </message>
    <message>
        <source>Style</source>
        <extracomment>Label of the floating timer&apos;s look (a row of choices). Keep it short.</extracomment>
        <translation>Stil</translation>
    </message>
    <message>
        <source>Display colour</source>
        <extracomment>Label of the KD-7 style&apos;s display colour (a row of choices). Keep it short.</extracomment>
        <translation>Anzeigefarbe</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Running time in the menu bar</source>
        <translation>Laufende Zeit in der Leiste</translation>
    </message>
    <message>
        <source>Ask for project and note when stopping</source>
        <translation>Beim Stoppen nach Projekt und Notiz fragen</translation>
    </message>
    <message>
        <source>Open at login</source>
        <translation>Bei der Anmeldung öffnen</translation>
    </message>
    <message>
        <source>Overtime</source>
        <translation>Überstunden</translation>
    </message>
    <message>
        <source>One reminder when a session passes the limit. The timer then shows how far over you are.</source>
        <translation>Eine Erinnerung, wenn eine Sitzung die Grenze überschreitet. Die Uhr zeigt dann, wie weit Sie darüber liegen.</translation>
    </message>
    <message>
        <source>Remind me</source>
        <translation>Erinnern</translation>
    </message>
    <message>
        <source>Overtime after</source>
        <extracomment>Followed by the limit, like 8:00 h, with buttons for less and more.</extracomment>
        <translation>Überstunden ab</translation>
    </message>
    <message>
        <source>Away from the desk</source>
        <translation>Nicht am Platz</translation>
    </message>
    <message>
        <source>Ask when I’m back after</source>
        <extracomment>Followed by a row of choices: Off, 5, 10, 15, 30, 60 (minutes). Keep it short.</extracomment>
        <translation>Bei Rückkehr fragen nach</translation>
    </message>
    <message>
        <source>Remind me to clock in</source>
        <translation>Ans Einstempeln erinnern</translation>
    </message>
    <message>
        <source>KD-7 pad</source>
        <translation>KD-7-Pad</translation>
    </message>
    <message>
        <source>Display connected</source>
        <translation>Display verbunden</translation>
    </message>
    <message>
        <source>No KD-7 display found</source>
        <translation>Kein KD-7-Display gefunden</translation>
    </message>
    <message>
        <source>Show the status on the display</source>
        <translation>Status auf dem Display anzeigen</translation>
    </message>
    <message>
        <source>Keys</source>
        <extracomment>A switch: the KD-7 pad&apos;s keys control the clock.</extracomment>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>F17 start / pause · F18 stop · F19 floating timer</source>
        <extracomment>F17, F18 and F19 are key names and stay as they are.</extracomment>
        <translation>F17 Starten / Pausieren · F18 Stoppen · F19 schwebende Uhr</translation>
    </message>
    <message>
        <source>Tiklo %1 · a personal helper, not made by Timebutler</source>
        <extracomment>%1 is the version number.</extracomment>
        <translation>Tiklo %1 · ein persönliches Hilfsprogramm, nicht von Timebutler</translation>
    </message>
    <message>
        <source>Updating…</source>
        <extracomment>Read by screen readers for the spinner while an update is installed.</extracomment>
        <translation>Wird aktualisiert…</translation>
    </message>
    <message>
        <source>Update to %1</source>
        <extracomment>A link. %1 is the version number.</extracomment>
        <translation>Auf %1 aktualisieren</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <extracomment>A link.</extracomment>
        <translation>Nach Aktualisierungen suchen</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Tiklo Settings</source>
        <translation>Tiklo-Einstellungen</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Not connected to Timebutler</source>
        <extracomment>Tray menu line and tooltip when no token is set up</extracomment>
        <translation>Nicht mit Timebutler verbunden</translation>
    </message>
    <message>
        <source>Open Timebutler</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Timebutler öffnen</translation>
    </message>
    <message>
        <source>Settings…</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Einstellungen…</translation>
    </message>
    <message>
        <source>Quit Tiklo</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Tiklo beenden</translation>
    </message>
    <message>
        <source>Set up token…</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Token einrichten…</translation>
    </message>
    <message>
        <source>Retry</source>
        <extracomment>Tray menu item; keep it short. Asks Timebutler for the clock&apos;s state again</extracomment>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Forgot to clock in…</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Einstempeln vergessen…</translation>
    </message>
    <message>
        <source>Discard session…</source>
        <extracomment>Tray menu item; keep it short</extracomment>
        <translation>Sitzung verwerfen…</translation>
    </message>
    <message>
        <source>Floating timer</source>
        <extracomment>Tray menu item with a check mark; keep it short. Shows the floating timer</extracomment>
        <translation>Schwebende Uhr</translation>
    </message>
    <message>
        <source>Time in menu bar</source>
        <extracomment>Tray menu item with a check mark; keep it short. Shows the running time beside the tray icon</extracomment>
        <translation>Zeit in der Leiste</translation>
    </message>
    <message>
        <source>Working · %1 h</source>
        <extracomment>Tray menu header and tooltip. %1 is a duration like 7:32</extracomment>
        <translation>Eingestempelt · %1 h</translation>
    </message>
    <message>
        <source>On break · %1 h</source>
        <extracomment>Tray menu header and tooltip. %1 is a duration like 7:32 (the time worked)</extracomment>
        <translation>In der Pause · %1 h</translation>
    </message>
    <message>
        <source>Starting…</source>
        <extracomment>Tray menu header and tooltip: the clock is in its waiting period</extracomment>
        <translation>Startet…</translation>
    </message>
    <message>
        <source>Status unknown</source>
        <extracomment>Tray menu header and tooltip</extracomment>
        <translation>Status unbekannt</translation>
    </message>
    <message>
        <source>Clocked out</source>
        <extracomment>Tray menu header and tooltip</extracomment>
        <translation>Ausgestempelt</translation>
    </message>
    <message>
        <source>since %1</source>
        <extracomment>Tray menu header, beside “Working · 7:32 h”. %1 is a clock time like 08:05</extracomment>
        <translation>seit %1</translation>
    </message>
    <message>
        <source>Overtime +%1</source>
        <extracomment>Tray menu header detail. %1 is a duration like 0:15</extracomment>
        <translation>Überstunden +%1</translation>
    </message>
    <message>
        <source>Breaks %1</source>
        <extracomment>Tray menu header detail. %1 is a duration like 0:30</extracomment>
        <translation>Pausen %1</translation>
    </message>
    <message>
        <source>Saved today %1</source>
        <extracomment>Tray menu header detail. %1 is a duration like 6:45</extracomment>
        <translation>Heute gespeichert %1</translation>
    </message>
    <message>
        <source>Resume</source>
        <extracomment>Tray menu button&apos;s tooltip and accessible name; keep it short</extracomment>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Start</source>
        <extracomment>Tray menu button&apos;s tooltip and accessible name; keep it short</extracomment>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Pause</source>
        <extracomment>Tray menu button&apos;s tooltip and accessible name; keep it short</extracomment>
        <translation>Pausieren</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>Tray menu button&apos;s tooltip and accessible name, while the clock waits to start; keep it short</extracomment>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Stop and save…</source>
        <extracomment>Tray menu button&apos;s tooltip and accessible name; keep it short</extracomment>
        <translation>Stoppen und speichern…</translation>
    </message>
</context>
<context>
    <name>StopDialog</name>
    <message>
        <source>%1 h will not be saved. This can’t be undone.</source>
        <extracomment>%1 is a duration like 1:05</extracomment>
        <translation>%1 h werden nicht gespeichert. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Timebutler can’t be reached, so projects and categories can’t be picked now. The stop is saved when it’s back.</source>
        <translation>Timebutler ist nicht erreichbar, daher können Projekte und Kategorien jetzt nicht gewählt werden. Das Stoppen wird gespeichert, sobald Timebutler wieder erreichbar ist.</translation>
    </message>
    <message>
        <source>Timebutler can’t be reached: the stop is saved when it’s back.</source>
        <translation>Timebutler ist nicht erreichbar: Das Stoppen wird gespeichert, sobald Timebutler wieder erreichbar ist.</translation>
    </message>
    <message>
        <source>This session doesn’t meet your company’s break regulation.</source>
        <translation>Diese Sitzung erfüllt die Pausenregelung Ihres Unternehmens nicht.</translation>
    </message>
</context>
<context>
    <name>StopForm</name>
    <message>
        <source>Stop and *save*?</source>
        <translation>Stoppen und *speichern*?</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>optional</source>
        <extracomment>Small hint beside the &quot;Note&quot; label.</extracomment>
        <translation>optional</translation>
    </message>
    <message>
        <source>What did you work on?</source>
        <translation>Woran haben Sie gearbeitet?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop and save</source>
        <extracomment>A button, keep it short.</extracomment>
        <translation>Stoppen und speichern</translation>
    </message>
</context>
<context>
    <name>StopFormModel</name>
    <message>
        <source>This session: %1 h worked.</source>
        <extracomment>%1 is a duration like 1:05</extracomment>
        <translation>Diese Sitzung: %1 h gearbeitet.</translation>
    </message>
</context>
<context>
    <name>TimebutlerClient</name>
    <message>
        <source>Refusing to send the token to %1: use https</source>
        <extracomment>%1 is the service&apos;s address, like http://example.com/api/v2</extracomment>
        <translation>Das Token wird nicht an %1 gesendet: bitte https verwenden</translation>
    </message>
</context>
<context>
    <name>TokenCard</name>
    <message>
        <source>Replace</source>
        <extracomment>A small button: replace the token. Keep it short.</extracomment>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Remove</source>
        <extracomment>A small button: remove the token. Keep it short.</extracomment>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>Token</translation>
    </message>
    <message>
        <source>Personal access token</source>
        <translation>Persönliches Zugriffstoken</translation>
    </message>
    <message>
        <source>Create a token in Timebutler</source>
        <translation>Token in Timebutler erstellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>A small button.</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>A small button: try the token and keep it. Keep it short.</extracomment>
        <translation>Verbinden</translation>
    </message>
</context>
<context>
    <name>UpdateError</name>
    <message>
        <source>Tiklo can’t replace itself in “%1”. Please install the new version by hand.</source>
        <extracomment>%1 is the folder that holds Tiklo</extracomment>
        <translation>Tiklo kann sich in „%1“ nicht selbst ersetzen. Bitte installieren Sie die neue Version von Hand.</translation>
    </message>
    <message>
        <source>The update server didn’t answer as expected.</source>
        <translation>Der Aktualisierungsserver hat nicht wie erwartet geantwortet.</translation>
    </message>
    <message>
        <source>The download isn’t signed by the publisher, so it wasn’t installed.</source>
        <translation>Der Download ist nicht vom Herausgeber signiert und wurde daher nicht installiert.</translation>
    </message>
    <message>
        <source>The download doesn’t contain Tiklo.</source>
        <translation>Der Download enthält kein Tiklo.</translation>
    </message>
    <message>
        <source>The download isn’t newer than this version.</source>
        <translation>Der Download ist nicht neuer als diese Version.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>The request timed out.</source>
        <translation>Zeitüberschreitung bei der Anfrage.</translation>
    </message>
    <message>
        <source>Couldn’t make the folder “%1”: %2</source>
        <extracomment>%1 is a folder&apos;s path, %2 the system&apos;s reason</extracomment>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Couldn’t write “%1”: %2</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason</extracomment>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Tiklo restarts. Your clock keeps running in Timebutler.</source>
        <translation>Tiklo startet neu. Ihre Stempeluhr läuft in Timebutler weiter.</translation>
    </message>
    <message>
        <source>Can’t check for *updates*</source>
        <translation>Prüfung auf *Aktualisierungen* fehlgeschlagen</translation>
    </message>
    <message>
        <source>You’re up to *date*</source>
        <translation>Sie sind auf dem *neuesten Stand*</translation>
    </message>
    <message>
        <source>Tiklo %1 is the newest version.</source>
        <extracomment>%1 is the version number.</extracomment>
        <translation>Tiklo %1 ist die neueste Version.</translation>
    </message>
    <message>
        <source>Tiklo %1 is available</source>
        <extracomment>A notification&apos;s title. %1 is the version number.</extracomment>
        <translation>Tiklo %1 ist verfügbar</translation>
    </message>
    <message>
        <source>Choose “Update to Tiklo %1…” in the menu bar.</source>
        <extracomment>“Update to Tiklo %1…” is the menu item&apos;s text: use its translation.</extracomment>
        <translation>Wählen Sie „Auf Tiklo %1 aktualisieren…“ in der Leiste.</translation>
    </message>
    <message>
        <source>Update didn’t *work*</source>
        <translation>Aktualisierung *fehlgeschlagen*</translation>
    </message>
</context>
<context>
    <name>VStackUpdatePrompt</name>
    <message>
        <source>Update to *%1*?</source>
        <extracomment>%1 is the version number.</extracomment>
        <translation>Auf *%1* aktualisieren?</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Update and restart</source>
        <translation>Aktualisieren und neu starten</translation>
    </message>
</context>
<context>
    <name>WembaInfo</name>
    <message>
        <source>OK</source>
        <extracomment>The button that closes a message.</extracomment>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WembaScrollBar</name>
    <message>
        <source>Scroll</source>
        <extracomment>Read by screen readers: the name of a scroll bar.</extracomment>
        <translation>Bildlauf</translation>
    </message>
</context>
<context>
    <name>WembaSpinner</name>
    <message>
        <source>Working</source>
        <extracomment>Read by screen readers: a busy indicator.</extracomment>
        <translation>In Arbeit</translation>
    </message>
</context>
<context>
    <name>WembaTheme</name>
    <message>
        <source>Choose…</source>
        <extracomment>A picker&apos;s text while nothing is chosen. Keep it short.</extracomment>
        <translation>Auswählen…</translation>
    </message>
</context>
</TS>
