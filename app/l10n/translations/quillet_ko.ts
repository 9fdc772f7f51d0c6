<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name></name>
    <message id="accountDeleted">
        <source>Account deleted</source>
        <extracomment>account dialogs: notice after the account was deleted</extracomment>
        <translation>계정이 삭제되었습니다</translation>
    </message>
    <message id="accountDeletionFailed">
        <source>Unable to delete account data. Check your connection and try again.</source>
        <extracomment>account dialogs: the cloud data could not be deleted; the user stays signed in</extracomment>
        <translation>계정 데이터를 삭제할 수 없습니다. 연결을 확인하고 다시 시도하세요.</translation>
    </message>
    <message id="animationEffects">
        <source>Animation effects</source>
        <extracomment>settings, General: tray-animation switch</extracomment>
        <translation>애니메이션 효과</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <extracomment>dismiss button of the dialogs (clear all, folder options, rename folder, sign-in reminder, account dialogs)</extracomment>
        <translation>취소</translation>
    </message>
    <message id="clearAllBody">
        <source>All items will be deleted and cannot be restored.

Deleting all items will not sync to the cloud.</source>
        <extracomment>clear-all confirmation: message</extracomment>
        <translation>모든 항목이 삭제되며 복원할 수 없습니다.

모든 항목 삭제는 클라우드에 동기화되지 않습니다.</translation>
    </message>
    <message id="clearAllTitle">
        <source>Clear all?</source>
        <extracomment>clear-all confirmation: title</extracomment>
        <translation>모두 지우시겠습니까?</translation>
    </message>
    <message id="clipSaveFailed">
        <source>The copied item could not be saved.</source>
        <extracomment>clip list: a copied text or image could not be stored (disk full, data folder not writable, text too large)</extracomment>
        <translation>복사한 항목을 저장할 수 없습니다.</translation>
    </message>
    <message id="confirm">
        <source>Confirm</source>
        <extracomment>clear-all confirmation: confirm button</extracomment>
        <translation>확인</translation>
    </message>
    <message id="connectingToGoogle">
        <source>Connecting to Google…</source>
        <extracomment>sign-in progress after the browser returned a code</extracomment>
        <translation>Google에 연결하는 중…</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <extracomment>clip context menu: copy the clip</extracomment>
        <translation>복사</translation>
    </message>
    <message id="copyItem">
        <source>Copy item</source>
        <extracomment>settings, General: item-click choice that copies</extracomment>
        <translation>항목 복사</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <extracomment>clip context menu and folder options: delete</extracomment>
        <translation>삭제</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete Account</source>
        <extracomment>delete-account confirmation: destructive button</extracomment>
        <translation>계정 삭제</translation>
    </message>
    <message id="deleteAccountEllipsis">
        <source>Delete Account…</source>
        <extracomment>account dialog: button that opens the delete-account confirmation</extracomment>
        <translation>계정 삭제…</translation>
    </message>
    <message id="deleteAccountMessage">
        <source>Your account and synced clipboard data will be permanently deleted. This action cannot be undone.</source>
        <extracomment>delete-account confirmation: message</extracomment>
        <translation>계정과 동기화된 클립보드 데이터가 영구적으로 삭제됩니다. 이 작업은 되돌릴 수 없습니다.</translation>
    </message>
    <message id="deleteAccountTitle">
        <source>Delete Account?</source>
        <extracomment>delete-account confirmation: title</extracomment>
        <translation>계정을 삭제하시겠습니까?</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <extracomment>clip context menu: open the clip edit page (text clips)</extracomment>
        <translation>편집</translation>
    </message>
    <message id="firebasePreviousAttempt">
        <source>Firebase is still finishing the previous attempt. Wait a moment or restart Quillet.</source>
        <extracomment>sign-in error for code firebase_previous_attempt; also shown when a sign-in is started while a previous cloud sign-in still runs</extracomment>
        <translation>Firebase가 아직 이전 시도를 마무리하고 있습니다. 잠시 기다리거나 Quillet를 다시 시작하세요.</translation>
    </message>
    <message id="firebasePreviousSignIn">
        <source>Firebase is still finishing the previous sign-in attempt.</source>
        <extracomment>sign-in error for code firebase_pending</extracomment>
        <translation>Firebase가 아직 이전 로그인 시도를 마무리하고 있습니다.</translation>
    </message>
    <message id="firebaseSignInFailed">
        <source>Firebase sign-in failed (%1).</source>
        <extracomment>sign-in error: the cloud sign-in reported an error, with its detail. %1 is the error detail.</extracomment>
        <translation>Firebase 로그인에 실패했습니다(%1).</translation>
    </message>
    <message id="firebaseSignInTimeout">
        <source>Firebase sign-in timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code firebase_timeout</extracomment>
        <translation>Firebase 로그인 시간이 초과되었습니다. 연결을 확인하고 다시 시도하세요.</translation>
    </message>
    <message id="folderName">
        <source>Folder name</source>
        <extracomment>rename-folder dialog: hint of the name field</extracomment>
        <translation>폴더 이름</translation>
    </message>
    <message id="googleBrowserInvalid">
        <source>Invalid sign-in request.</source>
        <extracomment>loopback reply page of the desktop sign-in: any request other than a valid redirect</extracomment>
        <translation>잘못된 로그인 요청입니다.</translation>
    </message>
    <message id="googleBrowserSuccess">
        <source>Google response received. Return to Quillet to check sign-in. You can close this tab.</source>
        <extracomment>loopback reply page of the desktop sign-in: valid redirect received</extracomment>
        <translation>Google 응답을 받았습니다. Quillet로 돌아가 로그인을 확인하세요. 이 탭은 닫아도 됩니다.</translation>
    </message>
    <message id="googleBrowserUnavailable">
        <source>Unable to open the browser for Google sign-in.</source>
        <extracomment>sign-in error for code browser_unavailable</extracomment>
        <translation>Google 로그인을 위한 브라우저를 열 수 없습니다.</translation>
    </message>
    <message id="googleInvalidGrant">
        <source>Google rejected the authorization code (invalid_grant). Try signing in again.</source>
        <extracomment>sign-in error for code invalid_grant</extracomment>
        <translation>Google에서 인증 코드를 거부했습니다(invalid_grant). 다시 로그인해 보세요.</translation>
    </message>
    <message id="googleLinkFailed">
        <source>Unable to link Google account. Please try again.</source>
        <extracomment>Google account linking: failure</extracomment>
        <translation>Google 계정을 연결할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message id="googleLinked">
        <source>Google account linked. Use this Google account on Android or Windows to sync.</source>
        <extracomment>Google account linking: linked</extracomment>
        <translation>Google 계정이 연결되었습니다. 동기화하려면 Android 또는 Windows에서 이 Google 계정을 사용하세요.</translation>
    </message>
    <message id="googleMissingToken">
        <source>Google did not return a sign-in token.</source>
        <extracomment>sign-in error for code missing_token</extracomment>
        <translation>Google에서 로그인 토큰을 반환하지 않았습니다.</translation>
    </message>
    <message id="googleOAuthClientRejected">
        <source>Google rejected the OAuth client. Check the Windows client ID and secret.</source>
        <extracomment>sign-in error for code invalid_client</extracomment>
        <translation>Google에서 OAuth 클라이언트를 거부했습니다. Windows 클라이언트 ID와 시크릿을 확인하세요.</translation>
    </message>
    <message id="googleSignInCancelled">
        <source>Google sign-in was cancelled or declined.</source>
        <extracomment>sign-in error for code cancelled</extracomment>
        <translation>Google 로그인이 취소되었거나 거부되었습니다.</translation>
    </message>
    <message id="googleSignInNotCompleted">
        <source>Google sign in was not completed.</source>
        <extracomment>sign-in error: any other failure of the sign-in</extracomment>
        <translation>Google 로그인이 완료되지 않았습니다.</translation>
    </message>
    <message id="googleSignInNotConfigured">
        <source>Google sign-in is not configured in this Windows build.</source>
        <extracomment>sign-in error for code not_configured</extracomment>
        <translation>이 Windows 빌드에는 Google 로그인이 구성되어 있지 않습니다.</translation>
    </message>
    <message id="googleSignInTimedOut">
        <source>Google sign-in timed out. Please try again.</source>
        <extracomment>sign-in error for code timed_out</extracomment>
        <translation>Google 로그인 시간이 초과되었습니다. 다시 시도하세요.</translation>
    </message>
    <message id="googleSwitched">
        <source>Switched to your Google account.</source>
        <extracomment>Google account linking: switched to the Google account</extracomment>
        <translation>Google 계정으로 전환했습니다.</translation>
    </message>
    <message id="googleTokenExchangeFailed">
        <source>Google token exchange failed (HTTP %1).</source>
        <extracomment>sign-in error for code token_exchange_failed, with the HTTP status. %1 is the HTTP status code.</extracomment>
        <translation>Google 토큰 교환에 실패했습니다(HTTP %1).</translation>
    </message>
    <message id="googleTokenTimeout">
        <source>The Google token request timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code token_timeout</extracomment>
        <translation>Google 토큰 요청 시간이 초과되었습니다. 연결을 확인하고 다시 시도하세요.</translation>
    </message>
    <message id="googleUnreachable">
        <source>Quillet could not reach Google to exchange the authorization code.</source>
        <extracomment>sign-in error for code unreachable</extracomment>
        <translation>Quillet가 인증 코드를 교환하기 위해 Google에 연결하지 못했습니다.</translation>
    </message>
    <message id="imageLabel">
        <source>Image</source>
        <extracomment>clip row of an image clip: title when the clip has no title, and size line when width or height is unknown</extracomment>
        <translation>이미지</translation>
    </message>
    <message id="itemClick">
        <source>Item click</source>
        <extracomment>settings, General: title of the item-click setting</extracomment>
        <translation>항목 클릭</translation>
    </message>
    <message id="linkGoogleAccount">
        <source>Link Google Account</source>
        <extracomment>link section: button</extracomment>
        <translation>Google 계정 연결</translation>
    </message>
    <message id="linkGoogleNote">
        <source>Link a Google account to sync clipboard data with Android and Windows.</source>
        <extracomment>link section: note</extracomment>
        <translation>Google 계정을 연결하면 클립보드 데이터를 Android 및 Windows와 동기화할 수 있습니다.</translation>
    </message>
    <message id="listError">
        <source>Error: %1</source>
        <extracomment>clip list: the live list failed, with the error text. %1 is the error text.</extracomment>
        <translation>오류: %1</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>settings, About: version not yet known</extracomment>
        <translation>로드 중…</translation>
    </message>
    <message id="manageAccountEllipsis">
        <source>Manage Account…</source>
        <extracomment>Sync section: button that opens the account dialog</extracomment>
        <translation>계정 관리…</translation>
    </message>
    <message id="manageAccountMessage">
        <source>Sign out of Quillet on this Mac, or permanently delete your account and synced data.</source>
        <extracomment>account dialog: message</extracomment>
        <translation>이 Mac의 Quillet에서 로그아웃하거나 계정과 동기화된 데이터를 영구적으로 삭제할 수 있습니다.</translation>
    </message>
    <message id="manageAccountTitle">
        <source>Manage Account</source>
        <extracomment>account dialog: title</extracomment>
        <translation>계정 관리</translation>
    </message>
    <message id="menuClear">
        <source>Clear</source>
        <extracomment>search-bar menu: clear all</extracomment>
        <translation>지우기</translation>
    </message>
    <message id="menuQuit">
        <source>Quit</source>
        <extracomment>search-bar menu: quit</extracomment>
        <translation>종료</translation>
    </message>
    <message id="menuSetting">
        <source>Setting</source>
        <extracomment>search-bar menu: open the settings</extracomment>
        <translation>설정</translation>
    </message>
    <message id="moveToFolder">
        <source>Move to Folder</source>
        <extracomment>clip context menu item, and title of the folder chooser dialog</extracomment>
        <translation>폴더로 이동</translation>
    </message>
    <message id="mustSignInBeforeSync">
        <source>You must sign in before turning on synchronization.</source>
        <extracomment>sign-in reminder dialog: message</extracomment>
        <translation>동기화를 켜기 전에 로그인해야 합니다.</translation>
    </message>
    <message id="noData">
        <source>No data</source>
        <extracomment>clip list: accessible label of the empty-list picture; text while no list has been delivered</extracomment>
        <translation>데이터 없음</translation>
    </message>
    <message id="openDetailPage">
        <source>Open detail page</source>
        <extracomment>settings, General: item-click choice that opens the clip</extracomment>
        <translation>상세 페이지 열기</translation>
    </message>
    <message id="openLink">
        <source>Open Link</source>
        <extracomment>clip context menu: open the link found in the text</extracomment>
        <translation>링크 열기</translation>
    </message>
    <message id="openWebsiteTooltip">
        <source>Open website in browser</source>
        <extracomment>settings, About: tooltip of the website button</extracomment>
        <translation>브라우저에서 웹사이트 열기</translation>
    </message>
    <message id="pin">
        <source>Pin</source>
        <extracomment>clip context menu: pin</extracomment>
        <translation>고정</translation>
    </message>
    <message id="pinned">
        <source>Pinned</source>
        <extracomment>clip row: tooltip of the pin mark of a pinned clip</extracomment>
        <translation>고정됨</translation>
    </message>
    <message id="rename">
        <source>Rename</source>
        <extracomment>folder options: rename</extracomment>
        <translation>이름 바꾸기</translation>
    </message>
    <message id="renameFolder">
        <source>Rename Folder</source>
        <extracomment>rename-folder dialog: title</extracomment>
        <translation>폴더 이름 바꾸기</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <extracomment>rename-folder dialog: save button</extracomment>
        <translation>저장</translation>
    </message>
    <message id="scrollFoldersBack">
        <source>Scroll folders back</source>
        <extracomment>folder strip: tooltip of the back arrow</extracomment>
        <translation>폴더를 뒤로 스크롤</translation>
    </message>
    <message id="scrollFoldersForward">
        <source>Scroll folders forward</source>
        <extracomment>folder strip: tooltip of the forward arrow</extracomment>
        <translation>폴더를 앞으로 스크롤</translation>
    </message>
    <message id="searchHint">
        <source>Instant search...</source>
        <extracomment>search field: hint</extracomment>
        <translation>즉시 검색...</translation>
    </message>
    <message id="sectionAbout">
        <source>About</source>
        <extracomment>settings section label</extracomment>
        <translation>정보</translation>
    </message>
    <message id="sectionAccount">
        <source>Account</source>
        <extracomment>settings section label; heading of the account row in the Sync section</extracomment>
        <translation>계정</translation>
    </message>
    <message id="sectionGeneral">
        <source>General</source>
        <extracomment>settings section label</extracomment>
        <translation>일반</translation>
    </message>
    <message id="sectionSync">
        <source>Sync</source>
        <extracomment>settings section label</extracomment>
        <translation>동기화</translation>
    </message>
    <message id="settingsTitle">
        <source>Settings</source>
        <extracomment>settings navigation: title</extracomment>
        <translation>설정</translation>
    </message>
    <message id="signIn">
        <source>Sign in</source>
        <extracomment>account section: title when nobody is signed in</extracomment>
        <translation>로그인</translation>
    </message>
    <message id="signInAction">
        <source>Sign In</source>
        <extracomment>sign-in reminder dialog: sign-in button</extracomment>
        <translation>로그인</translation>
    </message>
    <message id="signInBeforeEnabling">
        <source>Sign in before enabling synchronization.</source>
        <extracomment>Sync section: note while nobody is signed in</extracomment>
        <translation>동기화를 사용하려면 먼저 로그인하세요.</translation>
    </message>
    <message id="signInEllipsis">
        <source>Sign In…</source>
        <extracomment>Sync section: sign-in button</extracomment>
        <translation>로그인…</translation>
    </message>
    <message id="signInHistory">
        <source>Keep your clipboard history available across devices.</source>
        <extracomment>account section: subtitle when nobody is signed in</extracomment>
        <translation>모든 기기에서 클립보드 기록을 사용할 수 있습니다.</translation>
    </message>
    <message id="signInQuestion">
        <source>Sign in?</source>
        <extracomment>sign-in reminder dialog: title</extracomment>
        <translation>로그인하시겠습니까?</translation>
    </message>
    <message id="signInWithGoogle">
        <source>Sign in with Google</source>
        <extracomment>account section: sign-in button</extracomment>
        <translation>구글로 로그인</translation>
    </message>
    <message id="signOut">
        <source>Sign Out</source>
        <extracomment>account dialog: sign-out button</extracomment>
        <translation>로그아웃</translation>
    </message>
    <message id="signedIn">
        <source>Signed in</source>
        <extracomment>account rows: shown for a signed-in user in place of the name or e-mail address when the account has none</extracomment>
        <translation>로그인됨</translation>
    </message>
    <message id="signingInToFirebase">
        <source>Signing in to Firebase…</source>
        <extracomment>sign-in progress: cloud sign-in running</extracomment>
        <translation>Firebase에 로그인하는 중…</translation>
    </message>
    <message id="soundEffects">
        <source>Sound effects</source>
        <extracomment>settings, General: copy-sound switch</extracomment>
        <translation>효과음</translation>
    </message>
    <message id="starting">
        <source>Starting Quillet…</source>
        <extracomment>start-up screen: while the app starts</extracomment>
        <translation>Quillet를 시작하는 중…</translation>
    </message>
    <message id="startupFailed">
        <source>Quillet could not start. Close and reopen the app.

%1</source>
        <extracomment>start-up screen: start-up failed, with the error text. %1 is the error text.</extracomment>
        <translation>Quillet를 시작하지 못했습니다. 앱을 닫았다가 다시 여세요.

%1</translation>
    </message>
    <message id="syncWithCloud">
        <source>Sync with cloud</source>
        <extracomment>Sync section: cloud sync switch</extracomment>
        <translation>클라우드와 동기화</translation>
    </message>
    <message id="theWebsite">
        <source>the website</source>
        <extracomment>settings, About: argument of unableOpenLabel for the website link</extracomment>
        <translation>웹사이트</translation>
    </message>
    <message id="titleOptional">
        <source>Title(Optional)</source>
        <extracomment>clip edit page: hint of the title field</extracomment>
        <translation>제목(선택 사항)</translation>
    </message>
    <message id="unableOpenLabel">
        <source>Unable to open %1.</source>
        <extracomment>settings, About: a link could not be opened, with the link label. %1 is the link label.</extracomment>
        <translation>%1을(를) 열 수 없습니다.</translation>
    </message>
    <message id="unablePrepareDeletion">
        <source>Unable to prepare account deletion. Please try again.</source>
        <extracomment>account dialogs: deletion could not be prepared</extracomment>
        <translation>계정 삭제를 준비할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message id="unableSignOut">
        <source>Unable to sign out. Please try again.</source>
        <extracomment>account dialog: sign-out failed</extracomment>
        <translation>로그아웃할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message id="unableUpdateSync">
        <source>Unable to update cloud sync. Please try again.</source>
        <extracomment>Sync section: the sync switch could not be changed</extracomment>
        <translation>클라우드 동기화를 업데이트할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message id="unpin">
        <source>Unpin</source>
        <extracomment>clip context menu: unpin</extracomment>
        <translation>고정 해제</translation>
    </message>
    <message id="versionLabel">
        <source>Version %1</source>
        <extracomment>settings, About: version line, with the version text. %1 is the version text.</extracomment>
        <translation>버전 %1</translation>
    </message>
    <message id="waitingForGoogleBrowser">
        <source>Waiting for Google in your browser…</source>
        <extracomment>sign-in progress: waiting for the browser</extracomment>
        <translation>브라우저에서 Google을 기다리는 중…</translation>
    </message>
    <message id="waitingForSignIn">
        <source>Waiting for sign in…</source>
        <extracomment>sign-in waiting indicator</extracomment>
        <translation>로그인을 기다리는 중…</translation>
    </message>
    <message id="website">
        <source>Website</source>
        <extracomment>settings, About: website row title</extracomment>
        <translation>웹사이트</translation>
    </message>
    <message id="windowsProxyTimeout">
        <source>Windows proxy detection timed out. Try signing in again.</source>
        <extracomment>sign-in error for code proxy_timeout</extracomment>
        <translation>Windows 프록시 감지 시간이 초과되었습니다. 다시 로그인해 보세요.</translation>
    </message>
</context>
</TS>
