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
        <translation>要刪除 OrvelHub 在這台電腦上為您保存的內容嗎？包括設定與設定檔、快取、記錄檔、登入項目，以及鑰匙圈中的登入權杖與密碼。OrvelHub 程式本身仍會保留（請用套件管理員移除），存到「下載」資料夾的檔案也會保留。</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_DONE</source>
        <translation>完成：已移除 OrvelHub 的設定與設定檔、快取、記錄檔、登入項目，以及鑰匙圈中的項目。OrvelHub 程式本身仍會保留（請用套件管理員移除）。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED</source>
        <translation>部分項目無法刪除。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_FILES</source>
        <translation>以下項目無法刪除：</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_KEYRING</source>
        <translation>鑰匙圈沒有回應或仍處於鎖定狀態：OrvelHub 的登入權杖與密碼仍在其中。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_SCRIPT</source>
        <translation>OrvelHub 檔案的刪除未能執行完成，檔案可能仍然存在。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_NO_GUARD</source>
        <translation>解除安裝程式無法判斷 OrvelHub 是否正在執行：無法使用其單一執行個體鎖定。若 OrvelHub 正在執行，請先結束它，再按「確定」開始移除。按「取消」則不會移除任何項目。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_QUIT_ORVELHUB</source>
        <translation>OrvelHub 仍在執行。請結束 OrvelHub（系統匣選單中的「結束 ORVEL」，或關閉其視窗），結束後會立即開始移除。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_WAITING</source>
        <translation>OrvelHub 正在執行，已要求它結束。OrvelHub 結束後會立即開始移除。</translation>
    </message>
</context>
</TS>
