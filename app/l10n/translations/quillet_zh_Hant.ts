<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hant">
<context>
    <name></name>
    <message id="accountDeleted">
        <source>Account deleted</source>
        <extracomment>account dialogs: notice after the account was deleted</extracomment>
        <translation>帳號已刪除</translation>
    </message>
    <message id="accountDeletionFailed">
        <source>Unable to delete account data. Check your connection and try again.</source>
        <extracomment>account dialogs: the cloud data could not be deleted; the user stays signed in</extracomment>
        <translation>無法刪除帳戶資料。請檢查網路連線後再試一次。</translation>
    </message>
    <message id="animationEffects">
        <source>Animation effects</source>
        <extracomment>settings, General: tray-animation switch</extracomment>
        <translation>動畫效果</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <extracomment>dismiss button of the dialogs (clear all, folder options, rename folder, sign-in reminder, account dialogs)</extracomment>
        <translation>取消</translation>
    </message>
    <message id="clearAllBody">
        <source>All items will be deleted and cannot be restored.

Deleting all items will not sync to the cloud.</source>
        <extracomment>clear-all confirmation: message</extracomment>
        <translation>所有項目都將被刪除，且無法復原。

刪除所有項目不會同步到雲端。</translation>
    </message>
    <message id="clearAllTitle">
        <source>Clear all?</source>
        <extracomment>clear-all confirmation: title</extracomment>
        <translation>要全部清除嗎？</translation>
    </message>
    <message id="clipSaveFailed">
        <source>The copied item could not be saved.</source>
        <extracomment>clip list: a copied text or image could not be stored (disk full, data folder not writable, text too large)</extracomment>
        <translation>無法儲存複製的項目。</translation>
    </message>
    <message id="confirm">
        <source>Confirm</source>
        <extracomment>clear-all confirmation: confirm button</extracomment>
        <translation>確認</translation>
    </message>
    <message id="connectingToGoogle">
        <source>Connecting to Google…</source>
        <extracomment>sign-in progress after the browser returned a code</extracomment>
        <translation>正在連線至 Google…</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <extracomment>clip context menu: copy the clip</extracomment>
        <translation>複製</translation>
    </message>
    <message id="copyItem">
        <source>Copy item</source>
        <extracomment>settings, General: item-click choice that copies</extracomment>
        <translation>複製項目</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <extracomment>clip context menu and folder options: delete</extracomment>
        <translation>刪除</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete Account</source>
        <extracomment>delete-account confirmation: destructive button</extracomment>
        <translation>刪除帳號</translation>
    </message>
    <message id="deleteAccountEllipsis">
        <source>Delete Account…</source>
        <extracomment>account dialog: button that opens the delete-account confirmation</extracomment>
        <translation>刪除帳號…</translation>
    </message>
    <message id="deleteAccountMessage">
        <source>Your account and synced clipboard data will be permanently deleted. This action cannot be undone.</source>
        <extracomment>delete-account confirmation: message</extracomment>
        <translation>你的帳號和已同步的剪貼簿資料將被永久刪除。此動作無法復原。</translation>
    </message>
    <message id="deleteAccountTitle">
        <source>Delete Account?</source>
        <extracomment>delete-account confirmation: title</extracomment>
        <translation>刪除帳號？</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <extracomment>clip context menu: open the clip edit page (text clips)</extracomment>
        <translation>編輯</translation>
    </message>
    <message id="firebasePreviousAttempt">
        <source>Firebase is still finishing the previous attempt. Wait a moment or restart Quillet.</source>
        <extracomment>sign-in error for code firebase_previous_attempt; also shown when a sign-in is started while a previous cloud sign-in still runs</extracomment>
        <translation>Firebase 仍在完成上一次嘗試。請稍候，或重新啟動 Quillet。</translation>
    </message>
    <message id="firebasePreviousSignIn">
        <source>Firebase is still finishing the previous sign-in attempt.</source>
        <extracomment>sign-in error for code firebase_pending</extracomment>
        <translation>Firebase 仍在完成上一次登入嘗試。</translation>
    </message>
    <message id="firebaseSignInFailed">
        <source>Firebase sign-in failed (%1).</source>
        <extracomment>sign-in error: the cloud sign-in reported an error, with its detail. %1 is the error detail.</extracomment>
        <translation>Firebase 登入失敗（%1）。</translation>
    </message>
    <message id="firebaseSignInTimeout">
        <source>Firebase sign-in timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code firebase_timeout</extracomment>
        <translation>Firebase 登入逾時。請檢查網路連線後再試一次。</translation>
    </message>
    <message id="folderName">
        <source>Folder name</source>
        <extracomment>rename-folder dialog: hint of the name field</extracomment>
        <translation>資料夾名稱</translation>
    </message>
    <message id="googleBrowserInvalid">
        <source>Invalid sign-in request.</source>
        <extracomment>loopback reply page of the desktop sign-in: any request other than a valid redirect</extracomment>
        <translation>登入要求無效。</translation>
    </message>
    <message id="googleBrowserSuccess">
        <source>Google response received. Return to Quillet to check sign-in. You can close this tab.</source>
        <extracomment>loopback reply page of the desktop sign-in: valid redirect received</extracomment>
        <translation>已收到 Google 的回應。請返回 Quillet 查看登入狀態。你可以關閉此分頁。</translation>
    </message>
    <message id="googleBrowserUnavailable">
        <source>Unable to open the browser for Google sign-in.</source>
        <extracomment>sign-in error for code browser_unavailable</extracomment>
        <translation>無法開啟瀏覽器進行 Google 登入。</translation>
    </message>
    <message id="googleInvalidGrant">
        <source>Google rejected the authorization code (invalid_grant). Try signing in again.</source>
        <extracomment>sign-in error for code invalid_grant</extracomment>
        <translation>Google 拒絕了授權碼（invalid_grant）。請嘗試重新登入。</translation>
    </message>
    <message id="googleLinkFailed">
        <source>Unable to link Google account. Please try again.</source>
        <extracomment>Google account linking: failure</extracomment>
        <translation>無法連結 Google 帳號。請再試一次。</translation>
    </message>
    <message id="googleLinked">
        <source>Google account linked. Use this Google account on Android or Windows to sync.</source>
        <extracomment>Google account linking: linked</extracomment>
        <translation>已連結 Google 帳號。在 Android 或 Windows 上使用此 Google 帳號即可同步。</translation>
    </message>
    <message id="googleMissingToken">
        <source>Google did not return a sign-in token.</source>
        <extracomment>sign-in error for code missing_token</extracomment>
        <translation>Google 未傳回登入權杖。</translation>
    </message>
    <message id="googleOAuthClientRejected">
        <source>Google rejected the OAuth client. Check the Windows client ID and secret.</source>
        <extracomment>sign-in error for code invalid_client</extracomment>
        <translation>Google 拒絕了 OAuth 用戶端。請檢查 Windows 用戶端 ID 和密鑰。</translation>
    </message>
    <message id="googleSignInCancelled">
        <source>Google sign-in was cancelled or declined.</source>
        <extracomment>sign-in error for code cancelled</extracomment>
        <translation>Google 登入已取消或遭到拒絕。</translation>
    </message>
    <message id="googleSignInNotCompleted">
        <source>Google sign in was not completed.</source>
        <extracomment>sign-in error: any other failure of the sign-in</extracomment>
        <translation>Google 登入未完成。</translation>
    </message>
    <message id="googleSignInNotConfigured">
        <source>Google sign-in is not configured in this Windows build.</source>
        <extracomment>sign-in error for code not_configured</extracomment>
        <translation>此 Windows 版本未設定 Google 登入。</translation>
    </message>
    <message id="googleSignInTimedOut">
        <source>Google sign-in timed out. Please try again.</source>
        <extracomment>sign-in error for code timed_out</extracomment>
        <translation>Google 登入逾時。請再試一次。</translation>
    </message>
    <message id="googleSwitched">
        <source>Switched to your Google account.</source>
        <extracomment>Google account linking: switched to the Google account</extracomment>
        <translation>已切換至你的 Google 帳號。</translation>
    </message>
    <message id="googleTokenExchangeFailed">
        <source>Google token exchange failed (HTTP %1).</source>
        <extracomment>sign-in error for code token_exchange_failed, with the HTTP status. %1 is the HTTP status code.</extracomment>
        <translation>Google 權杖交換失敗（HTTP %1）。</translation>
    </message>
    <message id="googleTokenTimeout">
        <source>The Google token request timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code token_timeout</extracomment>
        <translation>Google 權杖要求逾時。請檢查網路連線後再試一次。</translation>
    </message>
    <message id="googleUnreachable">
        <source>Quillet could not reach Google to exchange the authorization code.</source>
        <extracomment>sign-in error for code unreachable</extracomment>
        <translation>Quillet 無法連線至 Google 以交換授權碼。</translation>
    </message>
    <message id="imageLabel">
        <source>Image</source>
        <extracomment>clip row of an image clip: title when the clip has no title, and size line when width or height is unknown</extracomment>
        <translation>圖片</translation>
    </message>
    <message id="itemClick">
        <source>Item click</source>
        <extracomment>settings, General: title of the item-click setting</extracomment>
        <translation>點按項目</translation>
    </message>
    <message id="linkGoogleAccount">
        <source>Link Google Account</source>
        <extracomment>link section: button</extracomment>
        <translation>連結 Google 帳號</translation>
    </message>
    <message id="linkGoogleNote">
        <source>Link a Google account to sync clipboard data with Android and Windows.</source>
        <extracomment>link section: note</extracomment>
        <translation>連結 Google 帳號，即可與 Android 和 Windows 同步剪貼簿資料。</translation>
    </message>
    <message id="listError">
        <source>Error: %1</source>
        <extracomment>clip list: the live list failed, with the error text. %1 is the error text.</extracomment>
        <translation>錯誤：%1</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>settings, About: version not yet known</extracomment>
        <translation>載入中…</translation>
    </message>
    <message id="manageAccountEllipsis">
        <source>Manage Account…</source>
        <extracomment>Sync section: button that opens the account dialog</extracomment>
        <translation>管理帳號…</translation>
    </message>
    <message id="manageAccountMessage">
        <source>Sign out of Quillet on this Mac, or permanently delete your account and synced data.</source>
        <extracomment>account dialog: message</extracomment>
        <translation>在這台 Mac 上登出 Quillet，或永久刪除你的帳號和已同步的資料。</translation>
    </message>
    <message id="manageAccountTitle">
        <source>Manage Account</source>
        <extracomment>account dialog: title</extracomment>
        <translation>管理帳號</translation>
    </message>
    <message id="menuClear">
        <source>Clear</source>
        <extracomment>search-bar menu: clear all</extracomment>
        <translation>清除</translation>
    </message>
    <message id="menuQuit">
        <source>Quit</source>
        <extracomment>search-bar menu: quit</extracomment>
        <translation>結束</translation>
    </message>
    <message id="menuSetting">
        <source>Setting</source>
        <extracomment>search-bar menu: open the settings</extracomment>
        <translation>設定</translation>
    </message>
    <message id="moveToFolder">
        <source>Move to Folder</source>
        <extracomment>clip context menu item, and title of the folder chooser dialog</extracomment>
        <translation>移至資料夾</translation>
    </message>
    <message id="mustSignInBeforeSync">
        <source>You must sign in before turning on synchronization.</source>
        <extracomment>sign-in reminder dialog: message</extracomment>
        <translation>開啟同步前必須先登入。</translation>
    </message>
    <message id="noData">
        <source>No data</source>
        <extracomment>clip list: accessible label of the empty-list picture; text while no list has been delivered</extracomment>
        <translation>沒有資料</translation>
    </message>
    <message id="openDetailPage">
        <source>Open detail page</source>
        <extracomment>settings, General: item-click choice that opens the clip</extracomment>
        <translation>開啟詳細資料頁面</translation>
    </message>
    <message id="openLink">
        <source>Open Link</source>
        <extracomment>clip context menu: open the link found in the text</extracomment>
        <translation>開啟連結</translation>
    </message>
    <message id="openWebsiteTooltip">
        <source>Open website in browser</source>
        <extracomment>settings, About: tooltip of the website button</extracomment>
        <translation>在瀏覽器中開啟網站</translation>
    </message>
    <message id="pin">
        <source>Pin</source>
        <extracomment>clip context menu: pin</extracomment>
        <translation>置頂</translation>
    </message>
    <message id="pinned">
        <source>Pinned</source>
        <extracomment>clip row: tooltip of the pin mark of a pinned clip</extracomment>
        <translation>已置頂</translation>
    </message>
    <message id="rename">
        <source>Rename</source>
        <extracomment>folder options: rename</extracomment>
        <translation>重新命名</translation>
    </message>
    <message id="renameFolder">
        <source>Rename Folder</source>
        <extracomment>rename-folder dialog: title</extracomment>
        <translation>重新命名資料夾</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <extracomment>rename-folder dialog: save button</extracomment>
        <translation>儲存</translation>
    </message>
    <message id="scrollFoldersBack">
        <source>Scroll folders back</source>
        <extracomment>folder strip: tooltip of the back arrow</extracomment>
        <translation>向後捲動資料夾</translation>
    </message>
    <message id="scrollFoldersForward">
        <source>Scroll folders forward</source>
        <extracomment>folder strip: tooltip of the forward arrow</extracomment>
        <translation>向前捲動資料夾</translation>
    </message>
    <message id="searchHint">
        <source>Instant search...</source>
        <extracomment>search field: hint</extracomment>
        <translation>即時搜尋...</translation>
    </message>
    <message id="sectionAbout">
        <source>About</source>
        <extracomment>settings section label</extracomment>
        <translation>關於</translation>
    </message>
    <message id="sectionAccount">
        <source>Account</source>
        <extracomment>settings section label; heading of the account row in the Sync section</extracomment>
        <translation>帳號</translation>
    </message>
    <message id="sectionGeneral">
        <source>General</source>
        <extracomment>settings section label</extracomment>
        <translation>一般</translation>
    </message>
    <message id="sectionSync">
        <source>Sync</source>
        <extracomment>settings section label</extracomment>
        <translation>同步</translation>
    </message>
    <message id="settingsTitle">
        <source>Settings</source>
        <extracomment>settings navigation: title</extracomment>
        <translation>設定</translation>
    </message>
    <message id="signIn">
        <source>Sign in</source>
        <extracomment>account section: title when nobody is signed in</extracomment>
        <translation>登入</translation>
    </message>
    <message id="signInAction">
        <source>Sign In</source>
        <extracomment>sign-in reminder dialog: sign-in button</extracomment>
        <translation>登入</translation>
    </message>
    <message id="signInBeforeEnabling">
        <source>Sign in before enabling synchronization.</source>
        <extracomment>Sync section: note while nobody is signed in</extracomment>
        <translation>請先登入，再開啟同步。</translation>
    </message>
    <message id="signInEllipsis">
        <source>Sign In…</source>
        <extracomment>Sync section: sign-in button</extracomment>
        <translation>登入…</translation>
    </message>
    <message id="signInHistory">
        <source>Keep your clipboard history available across devices.</source>
        <extracomment>account section: subtitle when nobody is signed in</extracomment>
        <translation>讓剪貼簿記錄在你的所有裝置上都能使用。</translation>
    </message>
    <message id="signInQuestion">
        <source>Sign in?</source>
        <extracomment>sign-in reminder dialog: title</extracomment>
        <translation>要登入嗎？</translation>
    </message>
    <message id="signInWithGoogle">
        <source>Sign in with Google</source>
        <extracomment>account section: sign-in button</extracomment>
        <translation>使用 Google 登入</translation>
    </message>
    <message id="signOut">
        <source>Sign Out</source>
        <extracomment>account dialog: sign-out button</extracomment>
        <translation>登出</translation>
    </message>
    <message id="signedIn">
        <source>Signed in</source>
        <extracomment>account rows: shown for a signed-in user in place of the name or e-mail address when the account has none</extracomment>
        <translation>已登入</translation>
    </message>
    <message id="signingInToFirebase">
        <source>Signing in to Firebase…</source>
        <extracomment>sign-in progress: cloud sign-in running</extracomment>
        <translation>正在登入 Firebase…</translation>
    </message>
    <message id="soundEffects">
        <source>Sound effects</source>
        <extracomment>settings, General: copy-sound switch</extracomment>
        <translation>音效</translation>
    </message>
    <message id="starting">
        <source>Starting Quillet…</source>
        <extracomment>start-up screen: while the app starts</extracomment>
        <translation>正在啟動 Quillet…</translation>
    </message>
    <message id="startupFailed">
        <source>Quillet could not start. Close and reopen the app.

%1</source>
        <extracomment>start-up screen: start-up failed, with the error text. %1 is the error text.</extracomment>
        <translation>Quillet 無法啟動。請關閉後重新開啟 App。

%1</translation>
    </message>
    <message id="syncWithCloud">
        <source>Sync with cloud</source>
        <extracomment>Sync section: cloud sync switch</extracomment>
        <translation>與雲端同步</translation>
    </message>
    <message id="theWebsite">
        <source>the website</source>
        <extracomment>settings, About: argument of unableOpenLabel for the website link</extracomment>
        <translation>網站</translation>
    </message>
    <message id="titleOptional">
        <source>Title(Optional)</source>
        <extracomment>clip edit page: hint of the title field</extracomment>
        <translation>標題（選填）</translation>
    </message>
    <message id="unableOpenLabel">
        <source>Unable to open %1.</source>
        <extracomment>settings, About: a link could not be opened, with the link label. %1 is the link label.</extracomment>
        <translation>無法開啟%1。</translation>
    </message>
    <message id="unablePrepareDeletion">
        <source>Unable to prepare account deletion. Please try again.</source>
        <extracomment>account dialogs: deletion could not be prepared</extracomment>
        <translation>無法準備刪除帳號。請再試一次。</translation>
    </message>
    <message id="unableSignOut">
        <source>Unable to sign out. Please try again.</source>
        <extracomment>account dialog: sign-out failed</extracomment>
        <translation>無法登出。請再試一次。</translation>
    </message>
    <message id="unableUpdateSync">
        <source>Unable to update cloud sync. Please try again.</source>
        <extracomment>Sync section: the sync switch could not be changed</extracomment>
        <translation>無法更新雲端同步。請再試一次。</translation>
    </message>
    <message id="unpin">
        <source>Unpin</source>
        <extracomment>clip context menu: unpin</extracomment>
        <translation>取消置頂</translation>
    </message>
    <message id="versionLabel">
        <source>Version %1</source>
        <extracomment>settings, About: version line, with the version text. %1 is the version text.</extracomment>
        <translation>版本 %1</translation>
    </message>
    <message id="waitingForGoogleBrowser">
        <source>Waiting for Google in your browser…</source>
        <extracomment>sign-in progress: waiting for the browser</extracomment>
        <translation>正在瀏覽器中等待 Google…</translation>
    </message>
    <message id="waitingForSignIn">
        <source>Waiting for sign in…</source>
        <extracomment>sign-in waiting indicator</extracomment>
        <translation>正在等待登入…</translation>
    </message>
    <message id="website">
        <source>Website</source>
        <extracomment>settings, About: website row title</extracomment>
        <translation>網站</translation>
    </message>
    <message id="windowsProxyTimeout">
        <source>Windows proxy detection timed out. Try signing in again.</source>
        <extracomment>sign-in error for code proxy_timeout</extracomment>
        <translation>Windows 代理伺服器偵測逾時。請嘗試重新登入。</translation>
    </message>
</context>
</TS>
