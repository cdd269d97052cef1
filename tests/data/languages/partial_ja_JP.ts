<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DialogTutorial</name>
    <message>
        <source>LAB_NEXT</source>
        <translation>次へ</translation>
    </message>
</context>
</TS>
