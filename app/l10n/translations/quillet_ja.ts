<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name></name>
    <message id="accountDeleted">
        <source>Account deleted</source>
        <extracomment>account dialogs: notice after the account was deleted</extracomment>
        <translation>アカウントを削除しました</translation>
    </message>
    <message id="accountDeletionFailed">
        <source>Unable to delete account data. Check your connection and try again.</source>
        <extracomment>account dialogs: the cloud data could not be deleted; the user stays signed in</extracomment>
        <translation>アカウントデータを削除できませんでした。接続を確認して、もう一度お試しください。</translation>
    </message>
    <message id="animationEffects">
        <source>Animation effects</source>
        <extracomment>settings, General: tray-animation switch</extracomment>
        <translation>アニメーション効果</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <extracomment>dismiss button of the dialogs (clear all, folder options, rename folder, sign-in reminder, account dialogs)</extracomment>
        <translation>キャンセル</translation>
    </message>
    <message id="clearAllBody">
        <source>All items will be deleted and cannot be restored.

Deleting all items will not sync to the cloud.</source>
        <extracomment>clear-all confirmation: message</extracomment>
        <translation>すべての項目が削除され、元に戻すことはできません。

すべての項目の削除はクラウドに同期されません。</translation>
    </message>
    <message id="clearAllTitle">
        <source>Clear all?</source>
        <extracomment>clear-all confirmation: title</extracomment>
        <translation>すべて消去しますか？</translation>
    </message>
    <message id="clipSaveFailed">
        <source>The copied item could not be saved.</source>
        <extracomment>clip list: a copied text or image could not be stored (disk full, data folder not writable, text too large)</extracomment>
        <translation>コピーした項目を保存できませんでした。</translation>
    </message>
    <message id="confirm">
        <source>Confirm</source>
        <extracomment>clear-all confirmation: confirm button</extracomment>
        <translation>確認</translation>
    </message>
    <message id="connectingToGoogle">
        <source>Connecting to Google…</source>
        <extracomment>sign-in progress after the browser returned a code</extracomment>
        <translation>Google に接続しています…</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <extracomment>clip context menu: copy the clip</extracomment>
        <translation>コピー</translation>
    </message>
    <message id="copyItem">
        <source>Copy item</source>
        <extracomment>settings, General: item-click choice that copies</extracomment>
        <translation>項目をコピー</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <extracomment>clip context menu and folder options: delete</extracomment>
        <translation>消去</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete Account</source>
        <extracomment>delete-account confirmation: destructive button</extracomment>
        <translation>アカウントを削除</translation>
    </message>
    <message id="deleteAccountEllipsis">
        <source>Delete Account…</source>
        <extracomment>account dialog: button that opens the delete-account confirmation</extracomment>
        <translation>アカウントを削除…</translation>
    </message>
    <message id="deleteAccountMessage">
        <source>Your account and synced clipboard data will be permanently deleted. This action cannot be undone.</source>
        <extracomment>delete-account confirmation: message</extracomment>
        <translation>アカウントと同期済みのクリップボードデータは完全に削除されます。この操作は元に戻せません。</translation>
    </message>
    <message id="deleteAccountTitle">
        <source>Delete Account?</source>
        <extracomment>delete-account confirmation: title</extracomment>
        <translation>アカウントを削除しますか？</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <extracomment>clip context menu: open the clip edit page (text clips)</extracomment>
        <translation>編集</translation>
    </message>
    <message id="firebasePreviousAttempt">
        <source>Firebase is still finishing the previous attempt. Wait a moment or restart Quillet.</source>
        <extracomment>sign-in error for code firebase_previous_attempt; also shown when a sign-in is started while a previous cloud sign-in still runs</extracomment>
        <translation>Firebase は前回の試行をまだ完了していません。しばらく待つか、Quillet を再起動してください。</translation>
    </message>
    <message id="firebasePreviousSignIn">
        <source>Firebase is still finishing the previous sign-in attempt.</source>
        <extracomment>sign-in error for code firebase_pending</extracomment>
        <translation>Firebase は前回のサインインの試行をまだ完了していません。</translation>
    </message>
    <message id="firebaseSignInFailed">
        <source>Firebase sign-in failed (%1).</source>
        <extracomment>sign-in error: the cloud sign-in reported an error, with its detail. %1 is the error detail.</extracomment>
        <translation>Firebase へのサインインに失敗しました（%1）。</translation>
    </message>
    <message id="firebaseSignInTimeout">
        <source>Firebase sign-in timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code firebase_timeout</extracomment>
        <translation>Firebase へのサインインがタイムアウトしました。接続を確認して、もう一度お試しください。</translation>
    </message>
    <message id="folderName">
        <source>Folder name</source>
        <extracomment>rename-folder dialog: hint of the name field</extracomment>
        <translation>フォルダ名</translation>
    </message>
    <message id="googleBrowserInvalid">
        <source>Invalid sign-in request.</source>
        <extracomment>loopback reply page of the desktop sign-in: any request other than a valid redirect</extracomment>
        <translation>サインインのリクエストが無効です。</translation>
    </message>
    <message id="googleBrowserSuccess">
        <source>Google response received. Return to Quillet to check sign-in. You can close this tab.</source>
        <extracomment>loopback reply page of the desktop sign-in: valid redirect received</extracomment>
        <translation>Google からの応答を受け取りました。Quillet に戻ってサインインを確認してください。このタブは閉じてかまいません。</translation>
    </message>
    <message id="googleBrowserUnavailable">
        <source>Unable to open the browser for Google sign-in.</source>
        <extracomment>sign-in error for code browser_unavailable</extracomment>
        <translation>Google サインイン用のブラウザを開けません。</translation>
    </message>
    <message id="googleInvalidGrant">
        <source>Google rejected the authorization code (invalid_grant). Try signing in again.</source>
        <extracomment>sign-in error for code invalid_grant</extracomment>
        <translation>Google が認証コードを拒否しました（invalid_grant）。もう一度サインインしてください。</translation>
    </message>
    <message id="googleLinkFailed">
        <source>Unable to link Google account. Please try again.</source>
        <extracomment>Google account linking: failure</extracomment>
        <translation>Google アカウントをリンクできません。もう一度お試しください。</translation>
    </message>
    <message id="googleLinked">
        <source>Google account linked. Use this Google account on Android or Windows to sync.</source>
        <extracomment>Google account linking: linked</extracomment>
        <translation>Google アカウントをリンクしました。同期するには、Android または Windows でこの Google アカウントを使用してください。</translation>
    </message>
    <message id="googleMissingToken">
        <source>Google did not return a sign-in token.</source>
        <extracomment>sign-in error for code missing_token</extracomment>
        <translation>Google からサインイントークンが返されませんでした。</translation>
    </message>
    <message id="googleOAuthClientRejected">
        <source>Google rejected the OAuth client. Check the Windows client ID and secret.</source>
        <extracomment>sign-in error for code invalid_client</extracomment>
        <translation>Google が OAuth クライアントを拒否しました。Windows のクライアント ID とシークレットを確認してください。</translation>
    </message>
    <message id="googleSignInCancelled">
        <source>Google sign-in was cancelled or declined.</source>
        <extracomment>sign-in error for code cancelled</extracomment>
        <translation>Google サインインはキャンセルまたは拒否されました。</translation>
    </message>
    <message id="googleSignInNotCompleted">
        <source>Google sign in was not completed.</source>
        <extracomment>sign-in error: any other failure of the sign-in</extracomment>
        <translation>Google サインインが完了しませんでした。</translation>
    </message>
    <message id="googleSignInNotConfigured">
        <source>Google sign-in is not configured in this Windows build.</source>
        <extracomment>sign-in error for code not_configured</extracomment>
        <translation>この Windows ビルドでは Google サインインが設定されていません。</translation>
    </message>
    <message id="googleSignInTimedOut">
        <source>Google sign-in timed out. Please try again.</source>
        <extracomment>sign-in error for code timed_out</extracomment>
        <translation>Google サインインがタイムアウトしました。もう一度お試しください。</translation>
    </message>
    <message id="googleSwitched">
        <source>Switched to your Google account.</source>
        <extracomment>Google account linking: switched to the Google account</extracomment>
        <translation>Google アカウントに切り替えました。</translation>
    </message>
    <message id="googleTokenExchangeFailed">
        <source>Google token exchange failed (HTTP %1).</source>
        <extracomment>sign-in error for code token_exchange_failed, with the HTTP status. %1 is the HTTP status code.</extracomment>
        <translation>Google トークンの交換に失敗しました（HTTP %1）。</translation>
    </message>
    <message id="googleTokenTimeout">
        <source>The Google token request timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code token_timeout</extracomment>
        <translation>Google トークンのリクエストがタイムアウトしました。接続を確認して、もう一度お試しください。</translation>
    </message>
    <message id="googleUnreachable">
        <source>Quillet could not reach Google to exchange the authorization code.</source>
        <extracomment>sign-in error for code unreachable</extracomment>
        <translation>Quillet は認証コードを交換するために Google に接続できませんでした。</translation>
    </message>
    <message id="imageLabel">
        <source>Image</source>
        <extracomment>clip row of an image clip: title when the clip has no title, and size line when width or height is unknown</extracomment>
        <translation>画像</translation>
    </message>
    <message id="itemClick">
        <source>Item click</source>
        <extracomment>settings, General: title of the item-click setting</extracomment>
        <translation>項目のクリック</translation>
    </message>
    <message id="linkGoogleAccount">
        <source>Link Google Account</source>
        <extracomment>link section: button</extracomment>
        <translation>Google アカウントをリンク</translation>
    </message>
    <message id="linkGoogleNote">
        <source>Link a Google account to sync clipboard data with Android and Windows.</source>
        <extracomment>link section: note</extracomment>
        <translation>Google アカウントをリンクすると、クリップボードのデータを Android や Windows と同期できます。</translation>
    </message>
    <message id="listError">
        <source>Error: %1</source>
        <extracomment>clip list: the live list failed, with the error text. %1 is the error text.</extracomment>
        <translation>エラー: %1</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>settings, About: version not yet known</extracomment>
        <translation>読み込み中…</translation>
    </message>
    <message id="manageAccountEllipsis">
        <source>Manage Account…</source>
        <extracomment>Sync section: button that opens the account dialog</extracomment>
        <translation>アカウントを管理…</translation>
    </message>
    <message id="manageAccountMessage">
        <source>Sign out of Quillet on this Mac, or permanently delete your account and synced data.</source>
        <extracomment>account dialog: message</extracomment>
        <translation>この Mac で Quillet からサインアウトするか、アカウントと同期済みのデータを完全に削除できます。</translation>
    </message>
    <message id="manageAccountTitle">
        <source>Manage Account</source>
        <extracomment>account dialog: title</extracomment>
        <translation>アカウントを管理</translation>
    </message>
    <message id="menuClear">
        <source>Clear</source>
        <extracomment>search-bar menu: clear all</extracomment>
        <translation>クリア</translation>
    </message>
    <message id="menuQuit">
        <source>Quit</source>
        <extracomment>search-bar menu: quit</extracomment>
        <translation>終了</translation>
    </message>
    <message id="menuSetting">
        <source>Setting</source>
        <extracomment>search-bar menu: open the settings</extracomment>
        <translation>設定</translation>
    </message>
    <message id="moveToFolder">
        <source>Move to Folder</source>
        <extracomment>clip context menu item, and title of the folder chooser dialog</extracomment>
        <translation>フォルダへ移動</translation>
    </message>
    <message id="mustSignInBeforeSync">
        <source>You must sign in before turning on synchronization.</source>
        <extracomment>sign-in reminder dialog: message</extracomment>
        <translation>同期をオンにする前にサインインする必要があります。</translation>
    </message>
    <message id="noData">
        <source>No data</source>
        <extracomment>clip list: accessible label of the empty-list picture; text while no list has been delivered</extracomment>
        <translation>データがありません</translation>
    </message>
    <message id="openDetailPage">
        <source>Open detail page</source>
        <extracomment>settings, General: item-click choice that opens the clip</extracomment>
        <translation>詳細ページを開く</translation>
    </message>
    <message id="openLink">
        <source>Open Link</source>
        <extracomment>clip context menu: open the link found in the text</extracomment>
        <translation>リンクを開く</translation>
    </message>
    <message id="openWebsiteTooltip">
        <source>Open website in browser</source>
        <extracomment>settings, About: tooltip of the website button</extracomment>
        <translation>ブラウザでウェブサイトを開く</translation>
    </message>
    <message id="pin">
        <source>Pin</source>
        <extracomment>clip context menu: pin</extracomment>
        <translation>ピン留め</translation>
    </message>
    <message id="pinned">
        <source>Pinned</source>
        <extracomment>clip row: tooltip of the pin mark of a pinned clip</extracomment>
        <translation>ピン留め済み</translation>
    </message>
    <message id="rename">
        <source>Rename</source>
        <extracomment>folder options: rename</extracomment>
        <translation>名前を変更</translation>
    </message>
    <message id="renameFolder">
        <source>Rename Folder</source>
        <extracomment>rename-folder dialog: title</extracomment>
        <translation>フォルダ名を変更</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <extracomment>rename-folder dialog: save button</extracomment>
        <translation>保存</translation>
    </message>
    <message id="scrollFoldersBack">
        <source>Scroll folders back</source>
        <extracomment>folder strip: tooltip of the back arrow</extracomment>
        <translation>フォルダを前へスクロール</translation>
    </message>
    <message id="scrollFoldersForward">
        <source>Scroll folders forward</source>
        <extracomment>folder strip: tooltip of the forward arrow</extracomment>
        <translation>フォルダを次へスクロール</translation>
    </message>
    <message id="searchHint">
        <source>Instant search...</source>
        <extracomment>search field: hint</extracomment>
        <translation>インスタント検索...</translation>
    </message>
    <message id="sectionAbout">
        <source>About</source>
        <extracomment>settings section label</extracomment>
        <translation>情報</translation>
    </message>
    <message id="sectionAccount">
        <source>Account</source>
        <extracomment>settings section label; heading of the account row in the Sync section</extracomment>
        <translation>アカウント</translation>
    </message>
    <message id="sectionGeneral">
        <source>General</source>
        <extracomment>settings section label</extracomment>
        <translation>一般</translation>
    </message>
    <message id="sectionSync">
        <source>Sync</source>
        <extracomment>settings section label</extracomment>
        <translation>同期</translation>
    </message>
    <message id="settingsTitle">
        <source>Settings</source>
        <extracomment>settings navigation: title</extracomment>
        <translation>設定</translation>
    </message>
    <message id="signIn">
        <source>Sign in</source>
        <extracomment>account section: title when nobody is signed in</extracomment>
        <translation>サインイン</translation>
    </message>
    <message id="signInAction">
        <source>Sign In</source>
        <extracomment>sign-in reminder dialog: sign-in button</extracomment>
        <translation>サインイン</translation>
    </message>
    <message id="signInBeforeEnabling">
        <source>Sign in before enabling synchronization.</source>
        <extracomment>Sync section: note while nobody is signed in</extracomment>
        <translation>同期を有効にする前にサインインしてください。</translation>
    </message>
    <message id="signInEllipsis">
        <source>Sign In…</source>
        <extracomment>Sync section: sign-in button</extracomment>
        <translation>サインイン…</translation>
    </message>
    <message id="signInHistory">
        <source>Keep your clipboard history available across devices.</source>
        <extracomment>account section: subtitle when nobody is signed in</extracomment>
        <translation>クリップボードの履歴をすべてのデバイスで使えるようにします。</translation>
    </message>
    <message id="signInQuestion">
        <source>Sign in?</source>
        <extracomment>sign-in reminder dialog: title</extracomment>
        <translation>サインインしますか？</translation>
    </message>
    <message id="signInWithGoogle">
        <source>Sign in with Google</source>
        <extracomment>account section: sign-in button</extracomment>
        <translation>Google でサインイン</translation>
    </message>
    <message id="signOut">
        <source>Sign Out</source>
        <extracomment>account dialog: sign-out button</extracomment>
        <translation>サインアウト</translation>
    </message>
    <message id="signedIn">
        <source>Signed in</source>
        <extracomment>account rows: shown for a signed-in user in place of the name or e-mail address when the account has none</extracomment>
        <translation>サインイン済み</translation>
    </message>
    <message id="signingInToFirebase">
        <source>Signing in to Firebase…</source>
        <extracomment>sign-in progress: cloud sign-in running</extracomment>
        <translation>Firebase にサインインしています…</translation>
    </message>
    <message id="soundEffects">
        <source>Sound effects</source>
        <extracomment>settings, General: copy-sound switch</extracomment>
        <translation>効果音</translation>
    </message>
    <message id="starting">
        <source>Starting Quillet…</source>
        <extracomment>start-up screen: while the app starts</extracomment>
        <translation>Quillet を起動しています…</translation>
    </message>
    <message id="startupFailed">
        <source>Quillet could not start. Close and reopen the app.

%1</source>
        <extracomment>start-up screen: start-up failed, with the error text. %1 is the error text.</extracomment>
        <translation>Quillet を起動できませんでした。アプリを閉じて、もう一度開いてください。

%1</translation>
    </message>
    <message id="syncWithCloud">
        <source>Sync with cloud</source>
        <extracomment>Sync section: cloud sync switch</extracomment>
        <translation>クラウドと同期</translation>
    </message>
    <message id="theWebsite">
        <source>the website</source>
        <extracomment>settings, About: argument of unableOpenLabel for the website link</extracomment>
        <translation>ウェブサイト</translation>
    </message>
    <message id="titleOptional">
        <source>Title(Optional)</source>
        <extracomment>clip edit page: hint of the title field</extracomment>
        <translation>タイトル（任意）</translation>
    </message>
    <message id="unableOpenLabel">
        <source>Unable to open %1.</source>
        <extracomment>settings, About: a link could not be opened, with the link label. %1 is the link label.</extracomment>
        <translation>%1を開けません。</translation>
    </message>
    <message id="unablePrepareDeletion">
        <source>Unable to prepare account deletion. Please try again.</source>
        <extracomment>account dialogs: deletion could not be prepared</extracomment>
        <translation>アカウントの削除を準備できません。もう一度お試しください。</translation>
    </message>
    <message id="unableSignOut">
        <source>Unable to sign out. Please try again.</source>
        <extracomment>account dialog: sign-out failed</extracomment>
        <translation>サインアウトできません。もう一度お試しください。</translation>
    </message>
    <message id="unableUpdateSync">
        <source>Unable to update cloud sync. Please try again.</source>
        <extracomment>Sync section: the sync switch could not be changed</extracomment>
        <translation>クラウド同期を更新できません。もう一度お試しください。</translation>
    </message>
    <message id="unpin">
        <source>Unpin</source>
        <extracomment>clip context menu: unpin</extracomment>
        <translation>ピン留めを外す</translation>
    </message>
    <message id="versionLabel">
        <source>Version %1</source>
        <extracomment>settings, About: version line, with the version text. %1 is the version text.</extracomment>
        <translation>バージョン %1</translation>
    </message>
    <message id="waitingForGoogleBrowser">
        <source>Waiting for Google in your browser…</source>
        <extracomment>sign-in progress: waiting for the browser</extracomment>
        <translation>ブラウザで Google の応答を待っています…</translation>
    </message>
    <message id="waitingForSignIn">
        <source>Waiting for sign in…</source>
        <extracomment>sign-in waiting indicator</extracomment>
        <translation>サインインを待っています…</translation>
    </message>
    <message id="website">
        <source>Website</source>
        <extracomment>settings, About: website row title</extracomment>
        <translation>ウェブサイト</translation>
    </message>
    <message id="windowsProxyTimeout">
        <source>Windows proxy detection timed out. Try signing in again.</source>
        <extracomment>sign-in error for code proxy_timeout</extracomment>
        <translation>Windows のプロキシ検出がタイムアウトしました。もう一度サインインしてください。</translation>
    </message>
</context>
</TS>
