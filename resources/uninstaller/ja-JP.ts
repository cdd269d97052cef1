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
        <translation>このコンピューターに OrvelHub が保存しているもの（設定とプロファイル、キャッシュ、ログ、ログイン項目、キーリング内のサインイントークンとパスワード）を削除しますか？ OrvelHub 本体はインストールされたまま残ります（パッケージマネージャーで削除してください）。ダウンロードフォルダーに保存されたファイルも残ります。</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_DONE</source>
        <translation>完了しました。OrvelHub の設定とプロファイル、キャッシュ、ログ、ログイン項目、キーリング内の項目を削除しました。OrvelHub 本体はインストールされたまま残ります（パッケージマネージャーで削除してください）。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED</source>
        <translation>一部を削除できませんでした。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_FILES</source>
        <translation>次の項目を削除できませんでした：</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_KEYRING</source>
        <translation>キーリングが応答しなかったか、ロックされたままでした。OrvelHub のサインイントークンとパスワードはキーリングに残っています。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_SCRIPT</source>
        <translation>OrvelHub のファイルの削除が最後まで実行されませんでした。ファイルが残っている可能性があります。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_NO_GUARD</source>
        <translation>OrvelHub が実行中かどうかをアンインストーラーで確認できません（多重起動を防ぐロックを使用できません）。OrvelHub が実行中の場合は終了してから、「OK」をクリックして削除してください。「キャンセル」では何も削除されません。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_QUIT_ORVELHUB</source>
        <translation>OrvelHub がまだ実行中です。OrvelHub を終了してください（トレイメニューの「ORVEL を終了」、またはウィンドウを閉じる）。終了するとすぐに削除を開始します。</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_WAITING</source>
        <translation>OrvelHub が実行中のため、終了するよう要求しました。OrvelHub が終了するとすぐに削除を開始します。</translation>
    </message>
</context>
</TS>
