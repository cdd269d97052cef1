<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>GaWindow</name>
    <message>
        <source>LAB_CAM_SETTING_GA_DES</source>
        <translation>匿名の使用統計を送信して OrvelHub の改善に協力しますか？</translation>
    </message>
    <message>
        <source>LAB_CAM_SETTING_PRIVACY</source>
        <translation>プライバシーに関する声明</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UninstallWindow</name>
    <message>
        <source>LAB_CANCEL</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>LAB_MSG_TYPE_COMPLETE_UNINSTALL</source>
        <translation>OrvelHub とその設定をこのコンピューターから削除しますか？</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
