<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>GaWindow</name>
    <message>
        <source>LAB_CAM_SETTING_GA_DES</source>
        <translation>是否傳送匿名使用統計資料，協助改善 OrvelHub？</translation>
    </message>
    <message>
        <source>LAB_CAM_SETTING_PRIVACY</source>
        <translation>隱私權聲明</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>UninstallWindow</name>
    <message>
        <source>LAB_CANCEL</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>LAB_MSG_TYPE_COMPLETE_UNINSTALL</source>
        <translation>要從這台電腦移除 OrvelHub 及其設定嗎？</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>確定</translation>
    </message>
</context>
</TS>
