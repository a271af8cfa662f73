<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>HotKeys</name>
    <message numerus="yes">
        <source>%1 is taken by another program</source>
        <extracomment>Why pad keys don&apos;t work. %1 lists key names like “F17 and F18”; %n is how many</extracomment>
        <translation>
            <numerusform>%1 is taken by another program</numerusform>
            <numerusform>%1 are taken by another program</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PendingFile</name>
    <message numerus="yes">
        <source>it holds more than %n presses</source>
        <extracomment>A reason, after a colon; “it” is the file</extracomment>
        <translation>
            <numerusform>it holds more than %n press</numerusform>
            <numerusform>it holds more than %n presses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsModel</name>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <extracomment>Read by screen readers for a segment showing just the number.</extracomment>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
